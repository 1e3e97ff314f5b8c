-- Exam records of the demo study 3002, so that its type-A request (103) computes an honours
-- average: four graded exams of the first year.
INSERT INTO stdowner.zkous
  (zident, zmarx, znsem, zpovinn, zskr, zsem, zroc, ztyp, zsplsem, zsplcelk, zbody, zvysl, zpokus, zsign)
VALUES
  (3002, 1, '1', 'BIO1', '2024', '1', '1', 'Z', 'S', 'S', 5, '1', '1', NULL),
  (3002, 2, '1', 'BIO2', '2024', '1', '1', 'Z', 'S', 'S', 5, '2', '1', NULL),
  (3002, 3, '1', 'CHE1', '2024', '2', '1', 'Z', 'S', 'S', 4, '1', '1', NULL),
  (3002, 4, '1', 'MAT1', '2024', '2', '1', 'Z', 'S', 'S', 6, '1', '1', NULL);
