-- The "hosted" profile: the backend as a hosted project offers it without our optional migration.
-- Loaded after every file of sql/ (and the demo seed), in the same transaction, by
-- `scripts/backend start --profile hosted`. It takes away what a hosted project may lack and opens
-- the plain table writes a client then makes instead; row security by household stays as it is.
--
-- Nothing here names the functions or triggers it removes: whatever sql/ adds later is removed as
-- well, unless it is one of the functions the client's reads are built on (the list below). So a
-- new server function of ours cannot become a silent requirement of the client.

do $$
declare
  kept constant text[] := array[
    'get_recurring_events_v5', 'get_event_by_id_v6',
    'fetch_todo_by_date_v3',
    'fetch_monthly_expenses_and_budgets_v3', 'fetch_monthly_incomes_and_budgets_v3',
    'fetch_past_four_months_expenses', 'fetch_past_four_months_incomes', 'fetch_balance_history_v2',
    'get_notes_with_folder_v2', 'get_note_folders_with_total_note'];
  -- Triggers that do what the client leaves to the backend (a todo's completion time, a new note
  -- folder's place, a schedule's chores): a hosted project has its own way to do that, so they stay.
  kept_triggers constant text[] := array['todos_completed_at', 'note_folders_next_order',
    'chore_schedules_expand', 'chore_schedule_assignees_expand', 'chore_schedules_expansion_end'];
  item record;
begin
  -- Every function the REST interface serves, but the ones the client reads through.
  for item in
    select p.oid::regprocedure as signature
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace
    where n.nspname = 'public' and p.prokind = 'f' and not (p.proname = any (kept))
  loop
    execute format('drop function %s', item.signature);
  end loop;

  -- Every other trigger on a served table: they guard writes the client may make on such a
  -- backend (a chore's completion, a redemption's change, a member id written for another member).
  for item in
    select t.tgname, t.tgrelid::regclass as tbl
    from pg_trigger t join pg_class c on c.oid = t.tgrelid join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and not t.tgisinternal and not (t.tgname = any (kept_triggers))
      -- Row security by household is the hosted backend's too: a row keeps its household, and a
      -- stored image names objects of its own (triggers named *_household_guard).
      and t.tgname !~ '_household_guard$'
  loop
    execute format('drop trigger %I on %s', item.tgname, item.tbl);
  end loop;
end
$$;

-- Point credits and redemptions are plain rows written by the client here (the hardened backend
-- writes them in its functions only). Still only members of the household, as everywhere else.
create policy chore_completion_logs_insert on public.chore_completion_logs for insert to authenticated
  with check (private.is_group_member(group_id) and private.is_live_member_of(completed_by, group_id));
create policy chore_completion_logs_delete on public.chore_completion_logs for delete to authenticated
  using (private.is_group_member(group_id));
create policy chore_reward_redemptions_insert on public.chore_reward_redemptions for insert to authenticated
  with check (private.is_group_member(group_id) and private.is_live_member_of(user_id, group_id));
create policy chore_reward_redemptions_delete on public.chore_reward_redemptions for delete to authenticated
  using (private.is_group_member(group_id));
