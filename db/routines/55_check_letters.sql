-- The database's check of the characters of a name: VSTUP may hold letters (the ASCII letters, the
-- Czech letters and the other accented Latin letters), digits when CISLO is 1, and any character of
-- DALSI. The answer is the characters that are not allowed, each once, in the order of their first
-- appearance; NULL when every character is allowed. The letters are listed instead of taken from a
-- character class, whose meaning would follow the database's locale.
CREATE FUNCTION stdowner.check_letters(vstup varchar, cislo numeric DEFAULT 0, dalsi varchar DEFAULT NULL)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  letters constant varchar :=
    'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'
    || 'ěščřžýáóíéůúďťľňüöëäĚŠČŘŽÝÁÓÍÉÚŮĎŤŇĽÜÖËÄ'
    || 'ªµºÀÂÃÅÆÇÈÊÌÎÏÐÑÒÔÕØÙÛÞßàâãåæçèêìîïðñòôõøùûþÿĀāĂăĄąĆćĈĉĊċĐđĒēĖėĘęĚěĜĝĞğĠġĢģĤĥĦħĨĩĪīĬĭĮįİıĲĳĴĵĶķĸĹĺĻļĿŀŁłŃńŅņŉŊŋŌōŎŏŐőŒœŔŕŖŗŚśŜŝŞşŢţȚțŦŧŨũŪūŬŭŰűŲųŴŵŶŷŸŹźŻżſ';
  refused varchar := '';
  ch varchar;
BEGIN
  IF vstup IS NULL THEN
    RETURN NULL;
  END IF;
  FOR i IN 1 .. pg_catalog.char_length(vstup) LOOP
    ch := pg_catalog.substr(vstup, i, 1);
    CONTINUE WHEN pg_catalog.strpos(letters, ch) > 0;
    CONTINUE WHEN cislo = 1 AND ch BETWEEN '0' AND '9';
    CONTINUE WHEN dalsi IS NOT NULL AND pg_catalog.strpos(dalsi, ch) > 0;
    CONTINUE WHEN pg_catalog.strpos(refused, ch) > 0;
    refused := refused || ch;
  END LOOP;
  RETURN NULLIF(refused, '');
END
$$;
