-- What the writers of the state-exam conditions keep on the study: whether the student may sit all
-- parts of the state final exam ("A") or not ("N"), set by a type-S request.
ALTER TABLE stdowner.studium
  ADD COLUMN IF NOT EXISTS ssmiposlsz varchar(1);
