-- What the database's session-record procedures received: one row per call, in call order, with
-- the database account and server process that made it. The real procedures keep their own
-- records; this table is the stand-ins' memory of the calls.
CREATE TABLE stdowner.session_record_calls (
  call_id     integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  procname    varchar(30) NOT NULL,    -- ASERP_SESSION_LOGIN_UZIV or ASP_SESSION_LOGOUT_DB
  person      varchar(4000),           -- the login record's acting person
  client      varchar(4000),           -- the program key followed by the client description
  version     varchar(4000),           -- the program version
  dbuser      varchar(128) NOT NULL DEFAULT pg_catalog.upper(session_user::text),
  backend_pid integer NOT NULL DEFAULT pg_catalog.pg_backend_pid(),
  called_at   timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
