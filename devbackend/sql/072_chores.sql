-- Chores of a household: categories, one-off chores with their assignees, the completion log that
-- credits points, recurring schedules with their member links, templates (presets), rewards and
-- their redemptions. Every row belongs to a group directly or through its chore or schedule, and
-- the policies admit only live members of that group.
--
-- Points are money here: members buy rewards with them. So the rows that create or spend points
-- are written only by the functions at the end of this file, each in one transaction under a row
-- lock: a chore is credited once however many members complete it at the same moment, a skipped
-- chore is never credited, and a redemption is refused when the buyer's balance does not cover it.

create table public.chore_categories (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  name text not null,
  label_key text,
  icon text,
  color text,
  default_points integer not null default 10,
  sort_order integer not null default 0,
  is_preset boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index chore_categories_group_idx on public.chore_categories (group_id, sort_order);

create table public.chore_schedules (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  title text not null,
  description text,
  -- Points below zero are a penalty (so on chores and templates too); only rewards keep a floor.
  points integer not null,
  category_id uuid references public.chore_categories (id) on delete set null,
  recurrence_type text not null default 'daily' check (recurrence_type in ('daily', 'weekly', 'monthly')),
  recurrence_interval integer not null default 1 check (recurrence_interval >= 1),
  weekly_days integer[] not null default '{}',
  monthly_days integer[] not null default '{}',
  assigned_to_all boolean not null default false,
  rotate_assignees boolean not null default false,
  rotation_order text[] not null default '{}',
  current_rotation_index integer not null default 0,
  scheduled_hour integer check (scheduled_hour between 0 and 23),
  scheduled_minute integer check (scheduled_minute between 0 and 59),
  is_active boolean not null default true,
  notification_enabled boolean not null default true,
  created_by uuid constraint chore_schedules_created_by_fkey references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index chore_schedules_group_idx on public.chore_schedules (group_id, created_at desc);

create table public.chore_schedule_assignees (
  schedule_id uuid not null references public.chore_schedules (id) on delete cascade,
  user_id uuid not null references public.users (id) on delete cascade,
  primary key (schedule_id, user_id)
);

create table public.chores (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  schedule_id uuid references public.chore_schedules (id) on delete set null,
  title text not null,
  description text,
  points integer not null,
  -- The local day the chore is due; hour and minute are kept apart.
  due_date date not null,
  scheduled_hour integer check (scheduled_hour between 0 and 23),
  scheduled_minute integer check (scheduled_minute between 0 and 59),
  category_id uuid references public.chore_categories (id) on delete set null,
  status text not null default 'pending' check (status in ('pending', 'done', 'skipped')),
  -- Wall-clock time of the completion as the client sent it (no offset).
  completed_at timestamp,
  completed_by uuid constraint chores_completed_by_fkey references public.users (id) on delete set null,
  assigned_to_all boolean not null default false,
  created_by uuid constraint chores_created_by_fkey references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index chores_group_due_idx on public.chores (group_id, due_date, status);

create table public.chore_assignees (
  chore_id uuid not null references public.chores (id) on delete cascade,
  user_id uuid not null references public.users (id) on delete cascade,
  primary key (chore_id, user_id)
);
create index chore_assignees_user_idx on public.chore_assignees (user_id);

-- One member's credit for one completion. A deleted chore keeps its credits (the points were
-- earned); undoing a completion removes them.
create table public.chore_completion_logs (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  chore_id uuid constraint chore_completion_logs_chore_id_fkey references public.chores (id) on delete set null,
  title text not null,
  category_id uuid constraint chore_completion_logs_category_id_fkey
    references public.chore_categories (id) on delete set null,
  category_name text,
  points integer not null,
  completed_by uuid not null constraint chore_completion_logs_completed_by_fkey
    references public.users (id) on delete cascade,
  completed_at timestamp not null
);
-- The sums read only these indexes: the balances take every credit of a member, the statistics
-- every credit of a period, and a household of years holds tens of thousands of credits, each on
-- a page of its own in the table (credits arrive in time order, the members' mixed).
create index chore_completion_logs_group_time_idx on public.chore_completion_logs (group_id, completed_at)
  include (completed_by, category_name, points);
create index chore_completion_logs_member_idx on public.chore_completion_logs (group_id, completed_by)
  include (points);
create index chore_completion_logs_chore_idx on public.chore_completion_logs (chore_id);

create table public.chore_presets (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  title text not null,
  description text,
  points integer not null,
  category_id uuid references public.chore_categories (id) on delete set null,
  default_hour integer check (default_hour between 0 and 23),
  default_minute integer check (default_minute between 0 and 59),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index chore_presets_group_idx on public.chore_presets (group_id, title);

-- Rewards are never deleted by the client: `is_active` false hides one.
create table public.chore_rewards (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  title text not null,
  description text,
  points integer not null check (points >= 0),
  icon text,
  image_id uuid references public.app_images (id) on delete set null,
  is_active boolean not null default true,
  sort_order integer not null default 0,
  created_by uuid constraint chore_rewards_created_by_fkey references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index chore_rewards_group_idx on public.chore_rewards (group_id, sort_order);

-- A redemption keeps the reward's title and price of the moment it was bought.
create table public.chore_reward_redemptions (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  reward_id uuid constraint chore_reward_redemptions_reward_id_fkey
    references public.chore_rewards (id) on delete set null,
  user_id uuid not null constraint chore_reward_redemptions_user_id_fkey
    references public.users (id) on delete cascade,
  reward_title text not null,
  points integer not null check (points >= 0),
  status text not null default 'reserved' check (status in ('reserved', 'completed', 'cancelled')),
  -- Wall-clock times as the client sent them (no offset).
  requested_at timestamp not null,
  completed_at timestamp,
  cancelled_at timestamp
);
create index chore_reward_redemptions_group_idx on public.chore_reward_redemptions (group_id, requested_at desc);
create index chore_reward_redemptions_member_idx on public.chore_reward_redemptions (group_id, user_id, status);

-- --- helpers --------------------------------------------------------------------------------------

-- True when the chore (schedule) lies in a group of the caller.
create or replace function private.is_chore_member(target_chore uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.chores c where c.id = target_chore and private.is_group_member(c.group_id))
$$;
create or replace function private.is_chore_schedule_member(target_schedule uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.chore_schedules s
                 where s.id = target_schedule and private.is_group_member(s.group_id))
$$;
-- True when `member` is a live member of the group.
create or replace function private.is_live_member_of(member uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.users u
                 where u.id = member and u.group_id = target_group and u.deleted_at is null)
$$;
-- A category named by a row must belong to the row's group.
create or replace function private.is_chore_category_of_group(category uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select category is null or exists (
    select 1 from public.chore_categories c where c.id = category and c.group_id = target_group)
$$;
grant execute on function private.is_chore_member(uuid), private.is_chore_schedule_member(uuid),
  private.is_live_member_of(uuid, uuid), private.is_chore_category_of_group(uuid, uuid)
  to authenticated, service_role;

-- The display name a completion log keeps: the nine English names of the seeded categories map to
-- their fixed labels, any other name stays as stored (the client shows the same names).
create or replace function private.chore_category_display_name(category_name text) returns text
language sql immutable set search_path = ''
as $$
  select case lower(category_name)
    when 'cleaning' then '掃除' when 'laundry' then '洗濯' when 'cooking' then '料理'
    when 'shopping' then '買い物' when 'childcare' then '育児' when 'education' then '教育'
    when 'pet' then 'ペット' when 'garbage' then 'ゴミ出し' when 'other' then 'その他'
    else category_name end
$$;

-- The points each credited member gets: the chore's points split evenly (rounded down) between
-- several collaborators, else the whole points for each. The completion dialog previews the same.
create or replace function private.chore_points_per_person(points integer, members integer, collaborative boolean)
returns integer
language sql immutable set search_path = ''
as $$
  select case when collaborative and members > 1 then floor(points::numeric / members)::integer else points end
$$;

-- --- policies -------------------------------------------------------------------------------------

call private.create_household_policies('chore_categories', one_policy => true);

call private.create_household_policies('chore_schedules', creator => 'created_by',
  write_check => 'private.is_chore_category_of_group(category_id, group_id)');

-- What one household's schedules may hold. Every active schedule is expanded into chores on the
-- reads of the chores once the household's day turns, and every member's schedule list sends them
-- all, so no member may make those reads slow for everyone, nor take the places of the others: each
-- member (the schedule's author, `created_by`) keeps at most 50 schedules, active or not, and the
-- household at most 200 (a busy family has a few dozen). A schedule a member writes without an
-- author is stored with that member as its author: it counts for her, now and on every later
-- check (counted for her only while it was written, it counted for no one afterwards, and one
-- member filled the household's 200 places alone with schedules without an author). Schedules
-- without an author are then only those of a removed member (the foreign key clears it) or of the
-- service role; they count toward the household's 200, as they are expanded and sent like any
-- other. Locks the household's row first, so two writers at once cannot both take the last place;
-- refused as a client error (23514, answered 400) naming the bound.
create or replace function private.chore_schedules_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
declare
  author uuid;
  own integer;
  total integer;
begin
  if tg_op = 'UPDATE' and (new.created_by is not distinct from old.created_by or new.created_by is null) then
    -- Clearing an author adds nothing (and only a member's removal may do it).
    return new;
  end if;
  if tg_op = 'INSERT' and new.created_by is null then
    new.created_by := private.own_member_in(new.group_id);
  end if;
  author := new.created_by;
  perform 1 from public.groups g where g.id = new.group_id for no key update;
  select count(*) filter (where s.created_by = author), count(*) into own, total
  from public.chore_schedules s
  where s.group_id = new.group_id and s.id <> new.id;
  if author is not null and own >= 50 then
    raise exception 'a member holds at most 50 chore schedules' using errcode = '23514';
  end if;
  if tg_op = 'INSERT' and total >= 200 then
    raise exception 'a household holds at most 200 chore schedules' using errcode = '23514';
  end if;
  return new;
end
$$;
create trigger chore_schedules_bounded before insert or update of created_by on public.chore_schedules
  for each row execute function private.chore_schedules_bounded();

-- A member cannot take her schedules off her count by clearing their author: she could then fill
-- the household's 200 places alone. The author is cleared only when that member is removed (the
-- foreign key's action, which runs as the table's owner).
create or replace function private.chore_schedule_author_kept() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user = 'authenticated' and old.created_by is not null and new.created_by is null then
    raise exception insufficient_privilege using message = 'created_by of a chore schedule cannot be cleared';
  end if;
  return new;
end
$$;
create trigger chore_schedules_author_kept before update of created_by on public.chore_schedules
  for each row execute function private.chore_schedule_author_kept();

-- A read of many links asks for the caller's groups once (the policies of a select are all checked,
-- the write policy's too), where the membership function would run once per row.
create policy chore_schedule_assignees_read on public.chore_schedule_assignees for select to authenticated
  using (exists (select 1 from public.chore_schedules s
                 where s.id = schedule_id and s.group_id in (select private.caller_group_ids())));
create policy chore_schedule_assignees_write on public.chore_schedule_assignees for all to authenticated
  using (exists (select 1 from public.chore_schedules s
                 where s.id = schedule_id and s.group_id in (select private.caller_group_ids())))
  with check (private.is_chore_schedule_member(schedule_id)
              and exists (select 1 from public.chore_schedules s
                          where s.id = schedule_id and private.is_live_member_of(user_id, s.group_id)));

-- A new chore is pending: it is completed through complete_chore only.
call private.create_household_policies('chores', creator => 'created_by',
  insert_check => 'status = ''pending'' and completed_at is null and completed_by is null',
  write_check => 'private.is_chore_category_of_group(category_id, group_id)');

-- Completion and its undo go through complete_chore / undo_chore_completion only, which keep the
-- chore and its credits in step. A member's own update may not enter or leave `done`, nor touch
-- the completion columns or the points of a done chore.
create or replace function private.chores_guard_completion() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user <> 'authenticated' then
    return new;
  end if;
  if (old.status = 'done') <> (new.status = 'done')
     or new.completed_at is distinct from old.completed_at
     or new.completed_by is distinct from old.completed_by
     or (old.status = 'done' and new.points <> old.points) then
    raise exception insufficient_privilege
      using message = 'a chore is completed and un-completed through complete_chore and undo_chore_completion only';
  end if;
  return new;
end
$$;
create trigger chores_guard_completion before update on public.chores
  for each row execute function private.chores_guard_completion();

create policy chore_assignees_read on public.chore_assignees for select to authenticated
  using (exists (select 1 from public.chores c
                 where c.id = chore_id and c.group_id in (select private.caller_group_ids())));
create policy chore_assignees_write on public.chore_assignees for all to authenticated
  using (exists (select 1 from public.chores c
                 where c.id = chore_id and c.group_id in (select private.caller_group_ids())))
  with check (private.is_chore_member(chore_id)
              and exists (select 1 from public.chores c
                          where c.id = chore_id and private.is_live_member_of(user_id, c.group_id)));

-- Read only: the credits are written by complete_chore and removed by undo_chore_completion.
create policy chore_completion_logs_read on public.chore_completion_logs for select to authenticated
  using (group_id in (select private.caller_group_ids()));

call private.create_household_policies('chore_presets', one_policy => true,
  write_check => 'private.is_chore_category_of_group(category_id, group_id)');

-- A reward's picture is a stored image of the reward's own household that the caller may see
-- (none passes).
create or replace function private.is_app_image_of_group(image uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select image is null or (exists (
    select 1 from public.app_images i where i.id = image and i.group_id = target_group)
    and not private.is_image_hidden_from_caller(image))
$$;
grant execute on function private.is_app_image_of_group(uuid, uuid) to authenticated, service_role;

-- Rewards are retired (is_active false), never deleted: redemptions keep pointing at them.
call private.create_household_policies('chore_rewards', creator => 'created_by', deletable => false,
  write_check => 'private.is_app_image_of_group(image_id, group_id)');

-- Redemptions are made by redeem_chore_reward only. A member's update may only move a reserved
-- redemption to completed or cancelled, with nothing else changed.
create policy chore_reward_redemptions_read on public.chore_reward_redemptions for select to authenticated
  using (private.is_group_member(group_id));
create policy chore_reward_redemptions_update on public.chore_reward_redemptions for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id));
create or replace function private.chore_redemptions_guard() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user <> 'authenticated' then
    return new;
  end if;
  if old.status <> 'reserved' or new.status not in ('completed', 'cancelled')
     or new.id <> old.id or new.group_id <> old.group_id or new.user_id <> old.user_id
     or new.reward_id is distinct from old.reward_id or new.reward_title <> old.reward_title
     or new.points <> old.points or new.requested_at <> old.requested_at then
    raise exception 'only a reserved redemption can be completed or cancelled' using errcode = 'P0001';
  end if;
  return new;
end
$$;
create trigger chore_redemptions_guard before update on public.chore_reward_redemptions
  for each row execute function private.chore_redemptions_guard();

-- --- functions ------------------------------------------------------------------------------------

-- Stores a new chore and its assignee rows ([member id, ...], in that order) in one transaction:
-- a failure leaves nothing behind, so the same call can simply be sent again. A call sent again
-- after its answer was lost finds its chore stored under the same id and stores nothing more.
-- Runs with the caller's rights, so the policies of both tables apply to every row.
create or replace function public.create_chore(_chore json, _assignee_ids json)
returns void
language plpgsql security invoker set search_path = ''
as $$
declare
  new_id uuid := (_chore->>'id')::uuid;
begin
  if new_id is null then
    raise exception 'a chore needs an id' using errcode = '22023';
  end if;
  insert into public.chores (id, group_id, schedule_id, title, description, points, due_date, scheduled_hour,
                             scheduled_minute, category_id, status, assigned_to_all, created_by)
  values (new_id, (_chore->>'group_id')::uuid, null, _chore->>'title', _chore->>'description',
          (_chore->>'points')::integer, (_chore->>'due_date')::date, (_chore->>'scheduled_hour')::integer,
          (_chore->>'scheduled_minute')::integer, (_chore->>'category_id')::uuid, 'pending',
          coalesce((_chore->>'assigned_to_all')::boolean, false), (_chore->>'created_by')::uuid)
  on conflict (id) do nothing;
  if not coalesce((_chore->>'assigned_to_all')::boolean, false)
     and _assignee_ids is not null and json_typeof(_assignee_ids) = 'array' then
    insert into public.chore_assignees (chore_id, user_id)
    select new_id, e.value::uuid from json_array_elements_text(_assignee_ids) with ordinality e(value, n)
    order by e.n
    on conflict do nothing;
  end if;
end
$$;
revoke execute on function public.create_chore(json, json) from public, anon;
grant execute on function public.create_chore(json, json) to authenticated, service_role;

-- Completes a pending chore for the members who did it ([member id, ...], the first is recorded
-- as the completing member) and credits each of them, all in one transaction under a lock on the
-- chore row: of two completions sent at the same moment one credits and the other fails with
-- "Chore is no longer pending", as does completing a skipped or done chore. The points come from
-- the stored chore; with `_points_per_person` the caller states the share it showed, and a chore
-- whose points changed meanwhile is refused instead of crediting something else.
create or replace function public.complete_chore(_chore_id uuid, _member_ids json, _collaborative boolean,
                                                 _completed_at timestamp, _points_per_person integer default null)
returns void
language plpgsql security definer set search_path = ''
as $$
declare
  chore public.chores;
  members uuid[];
  share integer;
  category_label text;
begin
  select * into chore from public.chores c where c.id = _chore_id for update;
  if not found or not (private.is_group_member(chore.group_id) or auth.role() = 'service_role') then
    raise exception 'Chore not found' using errcode = 'P0001';
  end if;
  if chore.status <> 'pending' then
    raise exception 'Chore is no longer pending' using errcode = 'P0001';
  end if;
  if _member_ids is null or json_typeof(_member_ids) <> 'array' then
    raise exception 'member ids must be a JSON array' using errcode = '22023';
  end if;
  select coalesce(array_agg(e.value::uuid order by e.n), '{}') into members
  from json_array_elements_text(_member_ids) with ordinality e(value, n);
  if cardinality(members) <> (select count(distinct m) from unnest(members) m) then
    raise exception 'a member is credited once per completion' using errcode = '22023';
  end if;
  if exists (select 1 from unnest(members) m where not private.is_live_member_of(m, chore.group_id)) then
    raise exception 'only members of the household can be credited' using errcode = '42501';
  end if;
  share := private.chore_points_per_person(chore.points, cardinality(members), coalesce(_collaborative, false));
  if _points_per_person is not null and cardinality(members) > 0 and _points_per_person <> share then
    raise exception 'Chore points changed' using errcode = 'P0001';
  end if;

  update public.chores
  set status = 'done', completed_at = _completed_at, completed_by = members[1], updated_at = now()
  where id = _chore_id;

  if cardinality(members) > 0 then
    select private.chore_category_display_name(c.name) into category_label
    from public.chore_categories c where c.id = chore.category_id;
    insert into public.chore_completion_logs (group_id, chore_id, title, category_id, category_name, points,
                                              completed_by, completed_at)
    select chore.group_id, chore.id, chore.title, chore.category_id, category_label, share, m.member,
           _completed_at
    from unnest(members) with ordinality m(member, n)
    order by m.n;
  end if;
end
$$;
revoke execute on function public.complete_chore(uuid, json, boolean, timestamp, integer) from public, anon;
grant execute on function public.complete_chore(uuid, json, boolean, timestamp, integer) to authenticated, service_role;

-- Undoes a completion: the chore is pending again and every member's credit for it is removed, in
-- one transaction. Undoing a chore that is already pending changes nothing (a second undo sent at
-- the same moment); a skipped chore was never completed and is refused. With `_completed_at`, only
-- the completion made at that time is undone: a chore undone already, or completed anew by someone
-- since, is left as it is (an undo sent again after its answer was lost takes back nothing more).
drop function if exists public.undo_chore_completion(uuid);
create or replace function public.undo_chore_completion(_chore_id uuid, _completed_at timestamp default null)
returns void
language plpgsql security definer set search_path = ''
as $$
declare
  chore public.chores;
begin
  select * into chore from public.chores c where c.id = _chore_id for update;
  if not found or not (private.is_group_member(chore.group_id) or auth.role() = 'service_role') then
    raise exception 'Chore not found' using errcode = 'P0001';
  end if;
  if chore.status = 'skipped' then
    raise exception 'Chore was skipped, not completed' using errcode = 'P0001';
  end if;
  if _completed_at is not null
     and (chore.status <> 'done' or chore.completed_at is distinct from _completed_at) then
    return;
  end if;
  update public.chores
  set status = 'pending', completed_at = null, completed_by = null, updated_at = now()
  where id = _chore_id;
  delete from public.chore_completion_logs l where l.chore_id = _chore_id;
end
$$;
revoke execute on function public.undo_chore_completion(uuid, timestamp) from public, anon;
grant execute on function public.undo_chore_completion(uuid, timestamp) to authenticated, service_role;

-- Reserves a reward for the caller's own member `_user_id`, copying the reward's title and price.
-- The buyer's member row is locked while the balance (earned minus reserved minus used) is
-- computed and the redemption written, so two purchases at the same moment cannot both spend the
-- same points; a balance that does not cover the price fails with "Not enough points". A reward
-- that was deleted (inactive) cannot be bought.
create or replace function public.redeem_chore_reward(_id uuid, _reward_id uuid, _user_id uuid,
                                                      _requested_at timestamp)
returns void
language plpgsql security definer set search_path = ''
as $$
declare
  reward public.chore_rewards;
  earned bigint;
  spent bigint;
begin
  select * into reward from public.chore_rewards r where r.id = _reward_id;
  if not found or not (private.is_group_member(reward.group_id) or auth.role() = 'service_role') then
    raise exception 'Reward not found' using errcode = 'P0001';
  end if;
  if not reward.is_active then
    raise exception 'Reward is no longer offered' using errcode = 'P0001';
  end if;
  if not (private.is_own_member(_user_id, reward.group_id)
          or (auth.role() = 'service_role' and private.is_live_member_of(_user_id, reward.group_id))) then
    raise exception 'a reward is redeemed for the caller''s own member' using errcode = '42501';
  end if;
  perform 1 from public.users u where u.id = _user_id for update;
  select coalesce(sum(l.points), 0) into earned from public.chore_completion_logs l
  where l.group_id = reward.group_id and l.completed_by = _user_id;
  select coalesce(sum(r.points), 0) into spent from public.chore_reward_redemptions r
  where r.group_id = reward.group_id and r.user_id = _user_id and r.status in ('reserved', 'completed');
  if earned - spent < reward.points then
    raise exception 'Not enough points' using errcode = 'P0001';
  end if;
  insert into public.chore_reward_redemptions (id, group_id, reward_id, user_id, reward_title, points, status,
                                               requested_at)
  values (_id, reward.group_id, reward.id, _user_id, reward.title, reward.points, 'reserved', _requested_at);
end
$$;
revoke execute on function public.redeem_chore_reward(uuid, uuid, uuid, timestamp) from public, anon;
grant execute on function public.redeem_chore_reward(uuid, uuid, uuid, timestamp) to authenticated, service_role;

-- Stores a schedule and makes its member links exactly `_assignee_ids` (none when assigned to
-- all), in one transaction: a failure leaves the schedule and its links as they were. With
-- `_create` the row is inserted from every key of `_schedule`; otherwise the keys present update
-- the row (a key left out keeps the stored value). Runs with the caller's rights.
create or replace function public.save_chore_schedule(_schedule json, _assignee_ids json, _create boolean)
returns void
language plpgsql security invoker set search_path = ''
as $$
declare
  target uuid := (_schedule->>'id')::uuid;
  s jsonb := _schedule::jsonb;
begin
  if target is null then
    raise exception 'a schedule needs an id' using errcode = '22023';
  end if;
  if _create then
    -- Sent again after a lost answer: the schedule stored under this id stays as it is.
    insert into public.chore_schedules
    select * from jsonb_populate_record(null::public.chore_schedules,
                                        s || jsonb_build_object('created_at', now(), 'updated_at', now()))
    on conflict (id) do nothing;
  else
    update public.chore_schedules c set
      title = case when s ? 'title' then s->>'title' else c.title end,
      points = case when s ? 'points' then (s->>'points')::integer else c.points end,
      category_id = case when s ? 'category_id' then (s->>'category_id')::uuid else c.category_id end,
      recurrence_type = case when s ? 'recurrence_type' then s->>'recurrence_type' else c.recurrence_type end,
      weekly_days = case when s ? 'weekly_days'
                         then array(select jsonb_array_elements_text(s->'weekly_days')::integer)
                         else c.weekly_days end,
      monthly_days = case when s ? 'monthly_days'
                          then array(select jsonb_array_elements_text(s->'monthly_days')::integer)
                          else c.monthly_days end,
      scheduled_hour = case when s ? 'scheduled_hour' then (s->>'scheduled_hour')::integer else c.scheduled_hour end,
      scheduled_minute = case when s ? 'scheduled_minute' then (s->>'scheduled_minute')::integer
                              else c.scheduled_minute end,
      assigned_to_all = case when s ? 'assigned_to_all' then (s->>'assigned_to_all')::boolean
                             else c.assigned_to_all end,
      is_active = case when s ? 'is_active' then (s->>'is_active')::boolean else c.is_active end,
      updated_at = now()
    where c.id = target;
    if not found then
      return;
    end if;
    delete from public.chore_schedule_assignees a where a.schedule_id = target;
  end if;
  if not (select c.assigned_to_all from public.chore_schedules c where c.id = target)
     and _assignee_ids is not null and json_typeof(_assignee_ids) = 'array' then
    insert into public.chore_schedule_assignees (schedule_id, user_id)
    select target, e.value::uuid from json_array_elements_text(_assignee_ids) with ordinality e(value, n)
    order by e.n
    on conflict do nothing;
  end if;
end
$$;
revoke execute on function public.save_chore_schedule(json, json, boolean) from public, anon;
grant execute on function public.save_chore_schedule(json, json, boolean) to authenticated, service_role;

-- Every member's point account in one answer: earned (all completion credits), reserved and used
-- (redemptions), for the members given or, without `_member_ids`, for every live member of the
-- group in order of joining. Only a member of the household gets anything. The planner prices the
-- per-member sums of a large household above its JIT threshold, and compiling them took longer
-- than summing: no JIT here.
create or replace function public.chore_point_balances(_group_id uuid, _member_ids json default null)
returns table (user_id uuid, total_earned bigint, reserved_points bigint, used_points bigint)
language sql stable security definer set search_path = '' set jit = off
as $$
  with wanted as (
    select m.id, m.n from (
      select e.value::uuid as id, e.n
      from json_array_elements_text(case when json_typeof(_member_ids) = 'array' then _member_ids end)
           with ordinality e(value, n)
      union all
      select u.id, row_number() over (order by u.created_at, u.id)
      from public.users u
      where _member_ids is null and u.group_id = _group_id and u.deleted_at is null
    ) m
    where private.is_group_member(_group_id) or auth.role() = 'service_role'
  )
  select w.id,
         coalesce((select sum(l.points) from public.chore_completion_logs l
                   where l.group_id = _group_id and l.completed_by = w.id), 0),
         coalesce((select sum(r.points) from public.chore_reward_redemptions r
                   where r.group_id = _group_id and r.user_id = w.id and r.status = 'reserved'), 0),
         coalesce((select sum(r.points) from public.chore_reward_redemptions r
                   where r.group_id = _group_id and r.user_id = w.id and r.status = 'completed'), 0)
  from wanted w
  order by w.n
$$;
revoke execute on function public.chore_point_balances(uuid, json) from public, anon;
grant execute on function public.chore_point_balances(uuid, json) to authenticated, service_role;

-- The statistics of a period in one small answer: the credits completed from `_start` through
-- `_end` (wall-clock times, both included) summed per member and category name, each group with
-- its number of credits, in order of each group's first completion. A year of a busy household is
-- thousands of credits but only members × categories groups. Only a member of the household gets
-- anything. No JIT, as for the balances.
create or replace function public.chore_stats(_group_id uuid, _start timestamp, _end timestamp)
returns table (completed_by uuid, category_name text, points bigint, completions bigint, first_at timestamp)
language sql stable security definer set search_path = '' set jit = off
as $$
  select l.completed_by, l.category_name, sum(l.points), count(*), min(l.completed_at)
  from public.chore_completion_logs l
  where (private.is_group_member(_group_id) or auth.role() = 'service_role')
    and l.group_id = _group_id and l.completed_at >= _start and l.completed_at <= _end
  group by l.completed_by, l.category_name
  order by min(l.completed_at), l.completed_by, l.category_name
$$;
revoke execute on function public.chore_stats(uuid, timestamp, timestamp) from public, anon;
grant execute on function public.chore_stats(uuid, timestamp, timestamp) to authenticated, service_role;

-- Points are bounded where they are stored: a balance is a sum of them, and members' clients read
-- it for the whole household. Chores, schedules, templates and so their credits may be penalties.
alter table public.chore_categories
  add constraint chore_categories_points_bounded check (default_points between 0 and 100000);
alter table public.chore_schedules
  add constraint chore_schedules_points_bounded check (points between -100000 and 100000);

-- A schedule's lists hold what they can mean: the seven weekdays (1 Monday .. 7 Sunday), the 31
-- days of a month, and the household's members in turn. Each is read on every expansion and sent
-- with every schedule, so a longer list only makes every member's reads slower.
create or replace function private.member_ids_list_bounded(ids text[]) returns boolean
language sql immutable set search_path = ''
as $$
  select cardinality(ids) <= 100
         and coalesce((select bool_and(x ~ '^[0-9a-fA-F-]{32,36}$') from unnest(ids) x), true)
$$;
alter table public.chore_schedules
  add constraint chore_schedules_weekly_days_bounded
    check (cardinality(weekly_days) <= 7 and weekly_days <@ array[1, 2, 3, 4, 5, 6, 7]),
  add constraint chore_schedules_monthly_days_bounded
    check (cardinality(monthly_days) <= 31
           and monthly_days <@ array[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                     23, 24, 25, 26, 27, 28, 29, 30, 31]),
  add constraint chore_schedules_rotation_order_bounded check (private.member_ids_list_bounded(rotation_order));
alter table public.chores
  add constraint chores_points_bounded check (points between -100000 and 100000),
  add constraint chores_due_date_in_range check (due_date >= '1900-01-01' and due_date < '2200-01-01');
alter table public.chore_completion_logs
  add constraint chore_completion_logs_points_bounded check (points between -100000 and 100000);
alter table public.chore_presets
  add constraint chore_presets_points_bounded check (points between -100000 and 100000);
alter table public.chore_rewards add constraint chore_rewards_points_bounded check (points <= 100000);
alter table public.chore_reward_redemptions
  add constraint chore_reward_redemptions_points_bounded check (points <= 100000);
