-- Stand-ins of the database's session-record procedures. The real ones lie outside the study
-- schema's scope; these only remember each call and what it received.

-- The session-login record: the acting person (login or personal id), the program key with the
-- client description, and the program version.
CREATE PROCEDURE stdowner.aserp_session_login_uziv(p_person varchar, p_client varchar, p_version varchar)
LANGUAGE sql AS
$$
  INSERT INTO stdowner.session_record_calls (procname, person, client, version)
  VALUES ('ASERP_SESSION_LOGIN_UZIV', p_person, p_client, p_version);
$$;

-- The session-logout record of the calling session.
CREATE PROCEDURE stdowner.asp_session_logout_db()
LANGUAGE sql AS
$$
  INSERT INTO stdowner.session_record_calls (procname) VALUES ('ASP_SESSION_LOGOUT_DB');
$$;
