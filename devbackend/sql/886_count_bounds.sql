-- How many rows hang from one todo, recipe, event or household, where every member's read sends
-- them all: the todo page reads every todo of the household with its sub-tasks, a recipe opens with
-- all its ingredients and steps, and an event's read carries its alerts (deleted ones too: the
-- table read embeds them) and its members' rows. Without a bound one member could store 300,000
-- sub-tasks on one todo and make the todo page of everyone take seconds. The figures are far past
-- what a busy household writes (devbackend/README.md has them and what the fullest reads cost):
--
--   sub-tasks of one todo            100     (a move's or a trip's checklist is a few dozen)
--   sub-tasks of one household    10,000
--   todos of one household         3,000     (a busy family's todos of years, done ones kept)
--   ingredients of one recipe        100     (a feast's recipe lists 40)
--   steps of one recipe              100     (a long recipe has 30)
--   alerts of one event              100     (the live ones are bounded at 10 in 070_calendar.sql;
--                                             deleted ones kept by clients that mark them count here)
--   members of one event              50     (only live members of the event's household join)
--
-- Every member sees, changes and deletes every todo and recipe of the household, so these bounds
-- are the household's, not shares per member. Each is checked once per statement (triggers
-- `<table>_count_bounded` for inserts and `<table>_count_bounded_moved` for updates that re-point a
-- row, or move a todo to another household): a request that writes a hundred rows counts once, not
-- a hundred times. The check locks the rows it counts for (todo, recipe, event, household) in id
-- order before counting, so two writers at once cannot both take the last place; an update that
-- leaves every row where it was checks nothing, so rows stored before a bound still take changes.
-- Refused as a client error (23514, answered 400) whose message names the bound. Not in the
-- `hosted` profile, like every trigger of ours that guards a plain write.

-- Arguments: the key column naming the parent, the parent table, the bound and the refusal's text.
-- The parents that gained rows in the statement are counted (an update may move rows away from one
-- parent and onto another: only the one that grew is checked).
create or replace function private.rows_per_parent_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
declare
  col text := tg_argv[0];
  parent regclass := tg_argv[1]::regclass;
  bound integer := tg_argv[2]::integer;
  refusal text := tg_argv[3];
  grown uuid[];
  over boolean;
begin
  if tg_op = 'INSERT' then
    execute format('select array_agg(distinct a.%1$I order by a.%1$I) from added a where a.%1$I is not null', col)
      into grown;
  else
    execute format('select array_agg(n.p order by n.p) '
                   'from (select a.%1$I as p, count(*) as c from added a where a.%1$I is not null group by 1) n '
                   'left join (select r.%1$I as p, count(*) as c from removed r group by 1) o on o.p = n.p '
                   'where n.c > coalesce(o.c, 0)', col)
      into grown;
  end if;
  if grown is null then
    return null;
  end if;
  execute format('select 1 from %s p where p.id = any ($1) order by p.id for no key update', parent) using grown;
  execute format('select exists (select 1 from unnest($1) g(id) '
                 'where (select count(*) from %s t where t.%I = g.id) > $2)', tg_relid::regclass, col)
    into over using grown, bound;
  if over then
    raise exception '%', refusal using errcode = '23514';
  end if;
  return null;
end
$$;

-- The household's sub-tasks, counted through its todos: `groups` the households that may have
-- gained sub-tasks (a todo moved in, or sub-tasks written).
create or replace function private.check_household_subtasks(groups uuid[]) returns void
language plpgsql security definer set search_path = ''
as $$
begin
  if groups is null then
    return;
  end if;
  perform 1 from public.groups g where g.id = any (groups) order by g.id for no key update;
  if exists (select 1 from unnest(groups) h(id)
             where (select count(*) from public.todos t join public.todo_subtasks s on s.todo_id = t.id
                    where t.group_id = h.id) > 10000) then
    raise exception 'a household holds at most 10000 sub-tasks' using errcode = '23514';
  end if;
end
$$;

create or replace function private.todo_subtasks_per_household_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  if tg_table_name = 'todos' then
    -- A todo moved to another household takes its sub-tasks along.
    perform private.check_household_subtasks(
      (select array_agg(distinct a.group_id) from added a join removed r on r.id = a.id
       where a.group_id is distinct from r.group_id
         and exists (select 1 from public.todo_subtasks s where s.todo_id = a.id)));
  elsif tg_op = 'INSERT' then
    perform private.check_household_subtasks(
      (select array_agg(distinct t.group_id) from public.todos t where t.id in (select a.todo_id from added a)));
  else
    perform private.check_household_subtasks(
      (select array_agg(distinct t.group_id) from public.todos t
       where t.id in (select a.todo_id from added a join removed r on r.id = a.id
                      where a.todo_id is distinct from r.todo_id)));
  end if;
  return null;
end
$$;

do $$
declare
  -- table, parent key, parent table, bound, refusal
  bounds constant text[][] := array[
    array['todo_subtasks', 'todo_id', 'public.todos', '100', 'a todo holds at most 100 sub-tasks'],
    array['todos', 'group_id', 'public.groups', '3000', 'a household holds at most 3000 todos'],
    array['recipe_ingredients', 'recipe_id', 'public.recipes', '100', 'a recipe holds at most 100 ingredients'],
    array['recipe_steps', 'recipe_id', 'public.recipes', '100', 'a recipe holds at most 100 steps'],
    array['event_alerts', 'event_id', 'public.events', '100',
          'an event holds at most 100 alerts, deleted ones included'],
    array['event_users', 'event_id', 'public.events', '50', 'an event holds at most 50 members']];
begin
  for i in 1 .. array_length(bounds, 1) loop
    execute format('create trigger %I after insert on public.%I referencing new table as added '
                   'for each statement execute function private.rows_per_parent_bounded(%L, %L, %L, %L)',
                   bounds[i][1] || '_count_bounded', bounds[i][1], bounds[i][2], bounds[i][3], bounds[i][4],
                   bounds[i][5]);
    execute format('create trigger %I after update on public.%I referencing old table as removed new table as added '
                   'for each statement execute function private.rows_per_parent_bounded(%L, %L, %L, %L)',
                   bounds[i][1] || '_count_bounded_moved', bounds[i][1], bounds[i][2], bounds[i][3], bounds[i][4],
                   bounds[i][5]);
  end loop;
end
$$;

create trigger todo_subtasks_household_count_bounded after insert on public.todo_subtasks
  referencing new table as added
  for each statement execute function private.todo_subtasks_per_household_bounded();
create trigger todo_subtasks_household_count_bounded_moved after update on public.todo_subtasks
  referencing old table as removed new table as added
  for each statement execute function private.todo_subtasks_per_household_bounded();
create trigger todos_subtasks_count_bounded_moved after update on public.todos
  referencing old table as removed new table as added
  for each statement execute function private.todo_subtasks_per_household_bounded();
