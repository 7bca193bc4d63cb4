-- A schedule becomes its chores: the backend's own work, which the client never does (it only
-- reads chores that carry a `schedule_id`). For every active schedule the days it names, from the
-- household's today (Asia/Tokyo) through the next five weeks (the farthest week the duty tab shows),
-- each get one pending chore with the schedule's title, points, category, time and members.
--
-- When it runs:
-- - when a schedule or its member links change (at the end of the transaction, so a schedule saved
--   by one function call and one saved by separate table calls end the same): its pending chores
--   from today on are made again from the new rule; an inactive schedule keeps none;
-- - before a schedule is deleted: its pending chores from today on go with it;
-- - before the gateway serves a read of `chores` (or the task-list function): the days that came
--   into reach since the last run are added for the caller's households (`private.before_read`).
-- Each (schedule, day) is made at most once: the days already covered are kept per schedule, so
-- a chore the household deleted does not come back on the next read. Done and skipped chores are
-- never touched.

create table private.chore_schedule_expansions (
  schedule_id uuid primary key references public.chore_schedules (id) on delete cascade,
  -- The last day whose chores exist ('infinity': the schedule is expanded no further).
  expanded_through date not null
);

-- A schedule's chores by day: each expansion asks whether a day already has its chore, and a
-- changed schedule removes its pending chores from today on.
create index chores_schedule_due_idx on public.chores (schedule_id, due_date) where schedule_id is not null;

-- The household's day is private.household_today() (000_roles.sql), which a test run's clock moves.

-- Whether a schedule names a day. A daily schedule counts its interval from the day it was
-- created; a weekly one without days repeats on the weekday it was created (1 Monday … 7 Sunday);
-- a monthly day the month lacks (the 31st in April) is skipped.
create or replace function private.chore_schedule_names_day(s public.chore_schedules, on_day date) returns boolean
language sql stable set search_path = ''
as $$
  select case s.recurrence_type
    when 'weekly' then
      extract(isodow from on_day)::integer = any (
        case when cardinality(s.weekly_days) = 0
             then array[extract(isodow from (s.created_at at time zone 'Asia/Tokyo'))::integer]
             else s.weekly_days end)
    when 'monthly' then extract(day from on_day)::integer = any (s.monthly_days)
    else (on_day - (s.created_at at time zone 'Asia/Tokyo')::date) % greatest(s.recurrence_interval, 1) = 0
  end
$$;

-- Adds the chores of the given schedules for the days after their covered ones, through `through`
-- (the horizon when absent, never past it), and answers how many rows it wrote (chores and their
-- member links): one statement for all the schedules' days and one for their members, whatever the
-- number of schedules. A read after a long gap makes the chores of every schedule of the household,
-- and a call per schedule (seven statements each) took most of a second for 200 of them. Each
-- schedule's coverage row is locked first (in id order), so two reads at once make each day once.
create or replace function private.expand_chore_schedules(targets uuid[], through date default null) returns integer
language plpgsql security definer set search_path = ''
as $$
declare
  today date := private.household_today();
  horizon date := least(coalesce(through, private.household_today() + 34), private.household_today() + 34);
  chores_made integer;
  links_made integer;
begin
  insert into private.chore_schedule_expansions (schedule_id, expanded_through)
  select s.id, today - 1 from public.chore_schedules s where s.id = any (targets) and s.is_active
  order by s.id
  on conflict (schedule_id) do nothing;
  perform 1 from private.chore_schedule_expansions e
  where e.schedule_id = any (targets) order by e.schedule_id for update;
  with due as (
    select s, greatest(e.expanded_through + 1, today) as first_day
    from public.chore_schedules s
    join private.chore_schedule_expansions e on e.schedule_id = s.id
    where s.id = any (targets) and s.is_active and e.expanded_through < horizon
  ),
  made as (
    insert into public.chores (id, group_id, schedule_id, title, description, points, due_date, scheduled_hour,
                               scheduled_minute, category_id, status, assigned_to_all, created_by)
    select gen_random_uuid(), (d.s).group_id, (d.s).id, (d.s).title, (d.s).description, (d.s).points, g.on_day,
           (d.s).scheduled_hour, (d.s).scheduled_minute, (d.s).category_id, 'pending', (d.s).assigned_to_all,
           (d.s).created_by
    from due d
    cross join lateral (select day::date as on_day
                        from generate_series(d.first_day, horizon, interval '1 day') day) g
    where private.chore_schedule_names_day(d.s, g.on_day)
      and not exists (select 1 from public.chores c where c.schedule_id = (d.s).id and c.due_date = g.on_day)
    returning id, schedule_id, group_id, assigned_to_all
  ),
  linked as (
    insert into public.chore_assignees (chore_id, user_id)
    select m.id, a.user_id
    from made m
    join public.chore_schedule_assignees a on a.schedule_id = m.schedule_id
    join public.users u on u.id = a.user_id and u.group_id = m.group_id and u.deleted_at is null
    where not m.assigned_to_all
    returning 1
  )
  select (select count(*) from made), (select count(*) from linked) into chores_made, links_made;
  update private.chore_schedule_expansions e set expanded_through = horizon
  where e.schedule_id = any (targets) and e.expanded_through < horizon
    and exists (select 1 from public.chore_schedules s where s.id = e.schedule_id and s.is_active);
  return chores_made + links_made;
end
$$;

-- One schedule's chores (a schedule written or edited).
create or replace function private.expand_chore_schedule(target uuid, through date default null) returns integer
language sql security definer set search_path = ''
as $$
  select private.expand_chore_schedules(array[target], through)
$$;

-- A changed schedule: its pending chores from today on follow the new rule (or go, when it is
-- inactive). A schedule whose coverage a seed set to 'infinity' (its chores are written by hand)
-- is remade only by an edit of the schedule itself, not by its member links being written.
create or replace function private.remake_chore_schedule(target uuid, edited boolean) returns void
language plpgsql security definer set search_path = ''
as $$
declare
  today date := private.household_today();
begin
  if not edited and exists (select 1 from private.chore_schedule_expansions e
                            where e.schedule_id = target and e.expanded_through = 'infinity') then
    return;
  end if;
  delete from public.chores c where c.schedule_id = target and c.status = 'pending' and c.due_date >= today;
  update private.chore_schedule_expansions set expanded_through = today - 1 where schedule_id = target;
  perform private.expand_chore_schedule(target);
end
$$;

create or replace function private.chore_schedule_changed() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  if tg_table_name = 'chore_schedules' and tg_op = 'INSERT' then
    perform private.expand_chore_schedule(new.id);
  elsif tg_table_name = 'chore_schedules' then
    perform private.remake_chore_schedule(new.id, true);
  elsif tg_op = 'DELETE' then
    perform private.remake_chore_schedule(old.schedule_id, false);
  else
    perform private.remake_chore_schedule(new.schedule_id, false);
  end if;
  return null;
end
$$;

create or replace function private.chore_schedule_deleted() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  delete from public.chores c
  where c.schedule_id = old.id and c.status = 'pending' and c.due_date >= private.household_today();
  return old;
end
$$;

create constraint trigger chore_schedules_expand after insert or update on public.chore_schedules
  deferrable initially deferred for each row execute function private.chore_schedule_changed();
create constraint trigger chore_schedule_assignees_expand after insert or delete on public.chore_schedule_assignees
  deferrable initially deferred for each row execute function private.chore_schedule_changed();
create trigger chore_schedules_expansion_end before delete on public.chore_schedules
  for each row execute function private.chore_schedule_deleted();

-- Called by the gateway before it serves a read of a table or function (named by `relation`);
-- here the days that came into reach are added to the caller's households' schedules. The work of
-- one read is bounded by the rows it writes, not by the number of schedules (a schedule's days and
-- members make its work): the nearest week first for every schedule, then the next week, and so on
-- through the horizon, those furthest behind first within a week, until about 10,000 chores and
-- member links are written. The schedules of a week are taken in batches whose rows (their days
-- still to make times one chore and its members) fit what is left of that budget, each batch one
-- expansion (a schedule of more rows than the whole budget goes alone). So after a long gap the
-- household's days in view come first, and a household at the bound of 200 daily schedules catches
-- up the five weeks over a few reads, each answering within a second. The catch-up runs in the
-- read's own transaction, so it must never be what makes the read fail: a read that timed out
-- would roll its catch-up back and the next read would start it again from the same place. A
-- backend with more schedules (one without the bounds) thus catches up over several reads too, each
-- keeping what it did.
create or replace function private.before_read(relation text) returns void
language plpgsql security definer set search_path = ''
as $$
declare
  budget constant integer := 10000;
  written integer := 0;
  today date := private.household_today();
  week_end date;
  batch uuid[];
begin
  if relation <> 'chores' or auth.uid() is null then
    return;
  end if;
  for week in 0 .. 4 loop
    week_end := today + 7 * week + 6;
    loop
      -- A schedule visited counts as a row too, so thousands that make no chores are bounded as well.
      select array_agg(b.id order by b.n) into batch
      from (
        select w.id, w.n, sum(w.rows) over (order by w.n) as running
        from (
          select s.id, row_number() over (order by coalesce(e.expanded_through, '-infinity'), s.id) as n,
                 1 + (week_end - greatest(coalesce(e.expanded_through + 1, today), today) + 1)
                     * (1 + case when s.assigned_to_all then 0
                                 else (select count(*) from public.chore_schedule_assignees a
                                       where a.schedule_id = s.id) end) as rows
          from public.chore_schedules s
          left join private.chore_schedule_expansions e on e.schedule_id = s.id
          where s.group_id in (select private.caller_group_ids()) and s.is_active
            and coalesce(e.expanded_through, '-infinity') < week_end
        ) w
      ) b
      where b.n = 1 or b.running <= budget - written;
      exit when batch is null;
      written := written + cardinality(batch) + private.expand_chore_schedules(batch, week_end);
      if written >= budget then
        return;
      end if;
    end loop;
  end loop;
end
$$;
revoke execute on function private.before_read(text) from public;
grant execute on function private.before_read(text) to anon, authenticated, service_role;
