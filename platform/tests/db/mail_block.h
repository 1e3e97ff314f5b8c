#pragma once
// The block the mail module builds for one mail, as its script runs it: tags, two recipients (the
// first without an address), no teacher list, the package call and the inner commit that also
// commits the request's work before it. Sablona is the mail template's name.

#include <QString>

namespace oratest {

inline QString mailBlock(const QString& sablona)
{
    return QStringLiteral(
               "DECLARE\n"
               "  p_tagy pkg_mailovani2.t_tagy;\n"
               "  p_tagy_hodnoty pkg_mailovani2.t_tagy_hodnoty;\n"
               "  p_prijemci_mail t_string_exp;\n"
               "  p_prijemci_oident t_string_exp;\n"
               "  p_prijemci_sident t_string_exp;\n"
               "  p_prijemci_uident t_string_exp;\n"
               "  p_prijemci_uwebid t_string_exp;\n"
               "  p_prijemci_ucit t_string_exp;\n"
               "BEGIN\n"
               "  p_prijemci_mail := t_string_exp();\n"
               "  p_prijemci_oident := t_string_exp();\n"
               "  p_prijemci_sident := t_string_exp();\n"
               "  p_prijemci_uident := t_string_exp();\n"
               "  p_prijemci_uwebid := t_string_exp();\n"
               "  p_prijemci_ucit := t_string_exp();\n"
               "\n"
               "  p_tagy(p_tagy.Count+1) := '<den>';\n"
               "  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := 'pondělí 13. 5.';\n"
               "  p_tagy(p_tagy.Count+1) := '<err_text>';\n"
               "  p_tagy_hodnoty(p_tagy_hodnoty.Count+1) := 'Předmět ''Úvod'' nelze zapsat';\n"
               "\n"
               "  p_prijemci_mail.extend(2);\n"
               "  p_prijemci_oident.extend(2);\n"
               "  p_prijemci_mail(1) := '';\n"
               "  p_prijemci_oident(1) := '12345';\n"
               "  p_prijemci_mail(2) := 'novakova@example.cz';\n"
               "  p_prijemci_oident(2) := '67890';\n"
               "\n"
               "  pkg_mailovani2.odesliMailSablonuPrijemcum(-1,'studijni@example.cz', p_prijemci_oident, "
               "p_prijemci_mail, p_prijemci_sident, p_prijemci_uwebid, p_prijemci_uident, 11210,'lumo','%1',p_tagy, "
               "p_tagy_hodnoty, 3, NULL, NULL, NULL, 'o''hara', p_prijemci_ucit, NULL, 'prijemce');\n"
               "  commit;\n"
               "END;")
        .arg(sablona);
}

}  // namespace oratest
