-- Todos of a household: categories, todos, their assignees and sub-tasks, and the read function
-- the todo list uses. Every row belongs to a group through its todo or directly, and the policies
-- admit only live members of that group.

create table public.todo_categories (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  color text,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_user_id uuid references public.users (id) on delete set null,
  sort_order integer not null default 0,
  -- Wall-clock times as the client writes them (no offset).
  created_at timestamp not null default now(),
  updated_at timestamp not null default now()
);
create index todo_categories_group_idx on public.todo_categories (group_id, sort_order);

create table public.todos (
  id uuid primary key,
  title text not null,
  description text,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_user_id uuid references public.users (id) on delete set null,
  category_id uuid references public.todo_categories (id) on delete set null,
  -- A local due date and time as picked in the form, kept without an offset.
  due_date timestamp,
  assigned_to_all boolean not null default false,
  completed boolean not null default false,
  completed_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index todos_group_idx on public.todos (group_id, created_at desc);
create index todos_category_idx on public.todos (category_id);

create table public.todo_assignees (
  todo_id uuid not null references public.todos (id) on delete cascade,
  user_id uuid not null references public.users (id) on delete cascade,
  primary key (todo_id, user_id)
);
create index todo_assignees_user_idx on public.todo_assignees (user_id);

create table public.todo_subtasks (
  id uuid primary key,
  todo_id uuid not null references public.todos (id) on delete cascade,
  title text not null,
  sort_order integer not null default 0,
  completed boolean not null default false,
  created_at timestamp not null default now(),
  updated_at timestamp not null default now()
);
create index todo_subtasks_todo_idx on public.todo_subtasks (todo_id, sort_order);

-- The client never writes completed_at: keep it in step with `completed`.
create or replace function private.todos_completed_at() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if new.completed and (tg_op = 'INSERT' or not old.completed) then
    new.completed_at := now();
  elsif not new.completed then
    new.completed_at := null;
  end if;
  return new;
end
$$;
create trigger todos_completed_at before insert or update of completed on public.todos
  for each row execute function private.todos_completed_at();

-- True when the todo lies in a group of the caller.
create or replace function private.is_todo_member(target_todo uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.todos t
    where t.id = target_todo and private.is_group_member(t.group_id))
$$;
grant execute on function private.is_todo_member(uuid) to authenticated, service_role;

-- A member written into a todo row must live in the todo's own group.
create or replace function private.is_member_of_todo_group(member uuid, target_todo uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.todos t join public.users u on u.group_id = t.group_id
    where t.id = target_todo and u.id = member and u.deleted_at is null)
$$;
grant execute on function private.is_member_of_todo_group(uuid, uuid) to authenticated, service_role;

-- A category named by a todo must belong to the todo's group.
create or replace function private.is_category_of_group(category uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select category is null or exists (
    select 1 from public.todo_categories c where c.id = category and c.group_id = target_group)
$$;
grant execute on function private.is_category_of_group(uuid, uuid) to authenticated, service_role;

create policy todo_categories_read on public.todo_categories for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy todo_categories_insert on public.todo_categories for insert to authenticated
  with check (private.is_group_member(group_id)
              and (created_user_id is null or private.is_own_member(created_user_id, group_id)));
create policy todo_categories_update on public.todo_categories for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id));
create policy todo_categories_delete on public.todo_categories for delete to authenticated
  using (private.is_group_member(group_id));
create trigger todo_categories_member_ids before update on public.todo_categories
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'created_user_id');

create policy todos_read on public.todos for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy todos_insert on public.todos for insert to authenticated
  with check (private.is_group_member(group_id)
              and (created_user_id is null or private.is_own_member(created_user_id, group_id))
              and private.is_category_of_group(category_id, group_id));
create policy todos_update on public.todos for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id) and private.is_category_of_group(category_id, group_id));
create policy todos_delete on public.todos for delete to authenticated
  using (private.is_group_member(group_id));
create trigger todos_member_ids before update on public.todos
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'created_user_id');

-- A todo moved to another of the caller's households carries only members of that household: its
-- creator becomes the same account's member there (none when the account does not live there), and
-- it keeps only the assignees who live there too, so an assignee row always names a member of the
-- todo's own group. Runs after `todos_member_ids` (triggers fire in name order), which judges only
-- what the caller sent.
create or replace function private.todos_moved_members_in_group() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  if new.created_user_id is not null
     and not exists (select 1 from public.users u
                     where u.id = new.created_user_id and u.group_id = new.group_id and u.deleted_at is null) then
    new.created_user_id := (select m.id from public.users c
                            join public.users m on m.user_id = c.user_id and m.group_id = new.group_id
                                                   and m.deleted_at is null
                            where c.id = new.created_user_id and c.user_id is not null
                            order by m.created_at, m.id limit 1);
  end if;
  return new;
end
$$;
create trigger todos_moved_members_in_group before update of group_id on public.todos
  for each row when (old.group_id is distinct from new.group_id)
  execute function private.todos_moved_members_in_group();

create or replace function private.todos_keep_assignees_in_group() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  delete from public.todo_assignees a
  where a.todo_id = new.id
    and not exists (select 1 from public.users u
                    where u.id = a.user_id and u.group_id = new.group_id and u.deleted_at is null);
  return null;
end
$$;
create trigger todos_keep_assignees_in_group after update of group_id on public.todos
  for each row when (old.group_id is distinct from new.group_id)
  execute function private.todos_keep_assignees_in_group();

-- An assignee written while the todo moves to another household: the todo's row is locked (a move
-- waits for the write, or the write for the move) and the member checked against the household the
-- todo is in then, so no race leaves an assignee of the old household on the moved todo.
create or replace function private.todo_assignees_in_todo_group() returns trigger
language plpgsql security definer set search_path = ''
as $$
declare
  todo_group uuid;
begin
  select t.group_id into todo_group from public.todos t where t.id = new.todo_id for share;
  if todo_group is not null
     and not exists (select 1 from public.users u
                     where u.id = new.user_id and u.group_id = todo_group and u.deleted_at is null) then
    raise exception insufficient_privilege using message = 'an assignee lives in the todo''s household';
  end if;
  return new;
end
$$;
create trigger todo_assignees_in_todo_group before insert or update on public.todo_assignees
  for each row execute function private.todo_assignees_in_todo_group();

create policy todo_assignees_read on public.todo_assignees for select to authenticated
  using (private.is_todo_member(todo_id));
create policy todo_assignees_insert on public.todo_assignees for insert to authenticated
  with check (private.is_todo_member(todo_id) and private.is_member_of_todo_group(user_id, todo_id));
create policy todo_assignees_update on public.todo_assignees for update to authenticated
  using (private.is_todo_member(todo_id))
  with check (private.is_todo_member(todo_id) and private.is_member_of_todo_group(user_id, todo_id));
create policy todo_assignees_delete on public.todo_assignees for delete to authenticated
  using (private.is_todo_member(todo_id));

create policy todo_subtasks_all on public.todo_subtasks for all to authenticated
  using (private.is_todo_member(todo_id))
  with check (private.is_todo_member(todo_id));

-- The group's todos, open and completed, each as {"todo": {...}} with its category, sub-tasks (by
-- position) and assignees (each with the member row); the newest todo comes first. Only a member
-- of the household gets anything: that is checked once, up front, instead of by the policies on
-- every todo, sub-task and assignee row (which cost most of the time for a large household); the
-- related rows all hang off the household's own todos, and a member row is shown on the terms of
-- its own policy, so the answer is exactly what the policies would let the member read. The
-- sub-tasks and assignees are gathered for the whole household in one pass each rather than looked
-- up todo by todo, and the sort gets the memory to stay off the disk for a large household.
create or replace function public.fetch_todo_by_date_v3(_group_id uuid)
returns setof json
language sql stable security definer set search_path = '' set work_mem = '64MB'
as $$
  with own as (
    select t.* from public.todos t
    where (private.is_group_member(_group_id) or auth.role() = 'service_role') and t.group_id = _group_id),
  steps as (
    select s.todo_id, json_agg(json_build_object('id', s.id, 'title', s.title, 'completed', s.completed,
                                                 'sort_order', s.sort_order)
                               order by s.sort_order, s.created_at, s.id) as list
    from public.todo_subtasks s join own on own.id = s.todo_id
    group by s.todo_id),
  visible_members as (
    select u.* from public.users u
    where u.user_id = auth.uid() or u.group_id in (select private.caller_group_ids())),
  assignees as (
    select a.todo_id, json_agg(json_build_object('user_id', a.user_id, 'user', to_json(u))
                               order by u.created_at) as list
    from public.todo_assignees a join own on own.id = a.todo_id
    left join visible_members u on u.id = a.user_id
    group by a.todo_id)
  select json_build_object('todo', json_build_object(
    'id', t.id,
    'title', t.title,
    'description', t.description,
    'completed', t.completed,
    'due_date', t.due_date,
    'group_id', t.group_id,
    'created_user_id', t.created_user_id,
    'created_at', t.created_at,
    'updated_at', t.updated_at,
    'completed_at', t.completed_at,
    'assigned_to_all', t.assigned_to_all,
    'category', case when c.id is not null
                     then json_build_object('id', c.id, 'name', c.name, 'color', c.color) end,
    'subtasks', coalesce(steps.list, '[]'::json),
    'todo_assignees', coalesce(assignees.list, '[]'::json)))
  from own t
  left join public.todo_categories c on c.id = t.category_id
  left join steps on steps.todo_id = t.id
  left join assignees on assignees.todo_id = t.id
  order by t.created_at desc, t.id
$$;
revoke execute on function public.fetch_todo_by_date_v3(uuid) from public, anon;
grant execute on function public.fetch_todo_by_date_v3(uuid) to authenticated, service_role;

-- Makes a todo's sub-tasks exactly the given rows ([{id, title, sort_order, completed, created_at,
-- updated_at}], the form's order) in one transaction: rows are matched by id, so a kept sub-task
-- is updated in place, a new one inserted and one left out deleted. A failure changes nothing, and
-- sending the same rows again finishes an edit whose answer was lost. Runs with the caller's
-- rights: the policies of todo_subtasks apply to every row it touches, and a caller who is not a
-- member of the todo's household is refused before anything is read.
create or replace function public.sync_todo_subtasks(_todo_id uuid, _subtasks json)
returns void
language plpgsql security invoker set search_path = ''
as $$
begin
  if _todo_id is null or not private.is_todo_member(_todo_id) then
    raise exception 'todo % not found', _todo_id using errcode = '42501';
  end if;
  if _subtasks is null or json_typeof(_subtasks) <> 'array' then
    raise exception 'sub-tasks must be a JSON array' using errcode = '22023';
  end if;
  if exists (select 1 from json_array_elements(_subtasks) e where e->>'id' is null) then
    raise exception 'every sub-task needs an id' using errcode = '22023';
  end if;
  -- A sub-task id already used by another todo is refused rather than moved or skipped.
  if exists (select 1
             from json_array_elements(_subtasks) e
             join public.todo_subtasks s on s.id = (e->>'id')::uuid
             where s.todo_id <> _todo_id) then
    raise exception 'sub-task belongs to another todo' using errcode = '23505';
  end if;

  delete from public.todo_subtasks s
  where s.todo_id = _todo_id
    and s.id not in (select (e->>'id')::uuid from json_array_elements(_subtasks) e);

  insert into public.todo_subtasks as s (id, todo_id, title, sort_order, completed, created_at, updated_at)
  select (e->>'id')::uuid, _todo_id, e->>'title',
         coalesce((e->>'sort_order')::integer, 0), coalesce((e->>'completed')::boolean, false),
         coalesce((e->>'created_at')::timestamp, now()), coalesce((e->>'updated_at')::timestamp, now())
  from json_array_elements(_subtasks) e
  on conflict (id) do update
    set title = excluded.title, sort_order = excluded.sort_order, completed = excluded.completed,
        updated_at = excluded.updated_at;
end
$$;
revoke execute on function public.sync_todo_subtasks(uuid, json) from public, anon;
grant execute on function public.sync_todo_subtasks(uuid, json) to authenticated, service_role;
