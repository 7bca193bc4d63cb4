-- A row keeps its household on update, in every served table that has one (`group_id`): a member
-- of two households could otherwise move a category, a reward, a schedule or a label of one into
-- the other, where it shows the first household's members and takes its links along. Loaded after
-- every feature's file, so a table added by any of them is guarded too. Each gets the trigger
-- `<table>_household_guard` (kept by the `hosted` profile, as row security by household is the
-- hosted backend's own) unless its file already gave it one.
--
-- A todo is the one row the client moves between the caller's households on purpose (its
-- assignees who do not live there are dropped by `todos_keep_assignees_in_group`); the policies
-- still require the caller to be a member of both.
do $$
declare
  movable constant text[] := array['todos'];
  item record;
begin
  for item in
    select c.relname as tbl
    from pg_attribute a
    join pg_class c on c.oid = a.attrelid
    join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and c.relkind in ('r', 'p') and a.attname = 'group_id'
      and a.attnum > 0 and not a.attisdropped
      and not (c.relname = any (movable))
      and not exists (select 1 from pg_trigger t
                      where t.tgrelid = c.oid and t.tgfoid = 'private.row_keeps_group()'::regprocedure)
    order by c.relname
  loop
    execute format('create trigger %I before update on public.%I '
                   'for each row execute function private.row_keeps_group(''group_id'')',
                   item.tbl || '_household_guard', item.tbl);
  end loop;
end
$$;
