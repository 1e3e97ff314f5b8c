#pragma once
// Puts back what a test changes in the process: variables named with keep() and environment
// variables named with keepEnv() get the values they had then when the scope ends, in the reverse
// order they were named, so that one test's settings never reach the next.

#include <QByteArray>

#include <functional>
#include <utility>
#include <vector>

namespace lumo::test {

class GlobalsScope {
public:
    GlobalsScope() = default;
    ~GlobalsScope() { restore(); }
    GlobalsScope(const GlobalsScope&) = delete;
    GlobalsScope& operator=(const GlobalsScope&) = delete;

    // Remembers the present values of the variables.
    template <class... T>
    void keep(T&... vars)
    {
        (keepOne(vars), ...);
    }

    // Remembers an environment variable, set or not.
    void keepEnv(const char* name)
    {
        const bool set = qEnvironmentVariableIsSet(name);
        restores_.push_back([name, set, value = qgetenv(name)] {
            if (set)
                qputenv(name, value);
            else
                qunsetenv(name);
        });
    }

    // Puts everything back now (the end of the scope then does nothing more).
    void restore()
    {
        while (!restores_.empty()) {
            const auto undo = std::move(restores_.back());
            restores_.pop_back();
            undo();
        }
    }

private:
    template <class T>
    void keepOne(T& var)
    {
        restores_.push_back([&var, saved = var] { var = saved; });
    }

    std::vector<std::function<void()>> restores_;
};

}  // namespace lumo::test
