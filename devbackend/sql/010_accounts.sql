-- Accounts, households (groups), their members, preset pictures, stored images, app configuration
-- and support messages.

create table auth.users (
  id uuid primary key default gen_random_uuid(),
  email text not null,
  raw_user_meta_data jsonb not null default '{}',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create unique index users_email_key on auth.users (lower(email));
grant select on auth.users to service_role;

create table public.app_config (
  key text primary key,
  value jsonb not null default '{}',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.avatars (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  url text not null,
  type text,
  sort integer default 3,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.group_avatars (
  id uuid primary key default gen_random_uuid(),
  name text not null default '',
  url text not null default '',
  type text,
  sort integer default 3,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.groups (
  id uuid primary key default gen_random_uuid(),
  name text not null default '',
  language_code text not null default 'ja',
  currency_code text not null default 'JPY',
  avatar_type text,
  custom_avatar_image_id uuid,
  group_avatar_id uuid references public.group_avatars (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- One row per membership: the same account has one member row in each of its groups. Profiles
-- without an account (children, pets, album-only viewers) have no user_id.
create table public.users (
  id uuid primary key default gen_random_uuid(),
  user_id uuid references auth.users (id) on delete set null,
  group_id uuid not null references public.groups (id) on delete cascade,
  email text,
  name text not null default '',
  avatar_id uuid references public.avatars (id) on delete set null,
  avatar_type text,
  custom_avatar_image_id uuid,
  is_admin boolean not null default false,
  is_virtual boolean not null default false,
  is_album_user boolean not null default false,
  profile_type text not null default 'human'
    check (profile_type in ('human', 'child', 'pet', 'album_only')),
  show_in_calendar boolean not null default true,
  allow_todo_assign boolean not null default true,
  show_in_chore boolean not null default true,
  point_card_color text not null default 'theme',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);
create index users_user_id_idx on public.users (user_id) where deleted_at is null;
create index users_group_id_idx on public.users (group_id);

create table public.app_images (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  file_path text not null,
  size bigint,
  type text,
  uploaded_at timestamptz,
  uploaded_by_user_id uuid references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  url text,
  storage_provider text,
  storage_bucket text,
  width integer,
  height integer,
  mime_type text,
  r2_object_key text,
  thumbnail_r2_object_key text
);
create index app_images_group_id_idx on public.app_images (group_id);
create index app_images_file_path_idx on public.app_images (file_path);

alter table public.groups
  add constraint groups_custom_avatar_image_id_fkey foreign key (custom_avatar_image_id)
  references public.app_images (id) on delete set null;
alter table public.users
  add constraint users_custom_avatar_image_id_fkey foreign key (custom_avatar_image_id)
  references public.app_images (id) on delete set null;

-- Pictures of shopping items; the shopping feature adds the foreign key to its item table.
create table public.shopping_list_todo_item_images (
  id uuid primary key default gen_random_uuid(),
  shopping_list_todo_item_id uuid not null,
  image_id uuid not null references public.app_images (id) on delete cascade,
  display_order integer,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index shopping_list_todo_item_images_item_idx on public.shopping_list_todo_item_images (shopping_list_todo_item_id);

create table public.support_messages (
  id uuid primary key default gen_random_uuid(),
  subject text not null check (char_length(subject) <= 200),
  body text not null check (char_length(body) <= 10000),
  client_type integer,
  user_id uuid references public.users (id) on delete set null,
  email text check (char_length(email) <= 320),
  status integer not null default 0,
  version text check (char_length(version) <= 50),
  created_at timestamptz not null default now()
);

-- Membership tests for policies. They read `users` with the owner's rights, so a policy on
-- `users` can use them without recursing into itself. A live member row counts only in a live
-- household: once a household is deleted, its members no longer read or write its rows.
create or replace function private.is_group_member(target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.users u join public.groups g on g.id = u.group_id and g.deleted_at is null
    where u.group_id = target_group and u.user_id = auth.uid() and u.deleted_at is null)
$$;

-- The groups the caller is a live member of: the same test for a policy over many rows. Written as
-- `group_id in (select private.caller_group_ids())` it runs once per statement, where
-- `private.is_group_member(group_id)` runs once per row (a definer function is never inlined, and
-- the policy is checked before a search's own filter).
create or replace function private.caller_group_ids() returns setof uuid
language plpgsql stable security definer set search_path = ''
as $$
begin
  return query
    select u.group_id from public.users u join public.groups g on g.id = u.group_id and g.deleted_at is null
    where u.user_id = auth.uid() and u.deleted_at is null;
end
$$;

-- True when `member` is a live member row of the caller (in `target_group` when given): a member id
-- written by a request must be the caller's own.
create or replace function private.is_own_member(member uuid, target_group uuid default null) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.users u join public.groups g on g.id = u.group_id and g.deleted_at is null
    where u.id = member and u.user_id = auth.uid() and u.deleted_at is null
      and (target_group is null or u.group_id = target_group))
$$;

grant execute on function private.is_group_member(uuid) to anon, authenticated, service_role;
grant execute on function private.caller_group_ids() to authenticated, service_role;
grant execute on function private.is_own_member(uuid, uuid) to anon, authenticated, service_role;

-- Update policies see only the new row, so they cannot tell a kept member id from a changed one.
-- This trigger does: on a member's update, each member-id column named after the first argument
-- (the row's group column) keeps its value, is cleared, or names the caller's own member row in
-- that group. Nobody writes in another member's name. The service role and the database's own
-- actions (a member row's deletion clearing its ids) are not members and pass.
create or replace function private.member_ids_own_or_unchanged() returns trigger
language plpgsql set search_path = ''
as $$
declare
  old_row jsonb := to_jsonb(old);
  new_row jsonb := to_jsonb(new);
  target_group uuid := (new_row ->> tg_argv[0])::uuid;
  member uuid;
begin
  if current_user <> 'authenticated' then
    return new;
  end if;
  for i in 1 .. tg_nargs - 1 loop
    member := (new_row ->> tg_argv[i])::uuid;
    if member is not null and member is distinct from (old_row ->> tg_argv[i])::uuid
       and not private.is_own_member(member, target_group) then
      raise exception insufficient_privilege
        using message = format('%s may only name the caller''s own member', tg_argv[i]);
    end if;
  end loop;
  return new;
end
$$;

-- Creates the row security of a table whose rows belong to a household (a `group_id` column),
-- the same for every feature: `<table>_read`, `_insert`, `_update` and `_delete` policies for
-- signed-in callers that admit the live members of the row's household only, or one `<table>_all`
-- policy for every command (`one_policy`). `write_check` adds conditions every written row meets
-- (insert and update), `insert_check` conditions a new row meets. `creator` names the column of
-- the member who made the row: a new row names the caller's own member or nobody, and the trigger
-- `<table>_member_ids` keeps it from being changed to another member. `read_access` replaces the
-- membership check of reads (the caller's groups, asked once per statement) by another one;
-- `deletable` false leaves out the delete policy (rows are retired by an update). Called by the
-- feature files while they are loaded; nobody else may run it.
create or replace procedure private.create_household_policies(
  tbl text,
  write_check text default null,
  creator text default null,
  insert_check text default null,
  read_access text default null,
  deletable boolean default true,
  one_policy boolean default false)
language plpgsql set search_path = ''
as $$
declare
  member constant text := 'private.is_group_member(group_id)';
  -- The same test for reads, asked once per statement instead of once per row.
  member_read constant text := 'group_id in (select private.caller_group_ids())';
  written constant text := member || coalesce(' and ' || write_check, '');
  inserted constant text := member
    || coalesce(' and ' || insert_check, '')
    || case when creator is null then ''
            else format(' and (%1$I is null or private.is_own_member(%1$I, group_id))', creator) end
    || coalesce(' and ' || write_check, '');
begin
  if one_policy then
    execute format('create policy %I on public.%I for all to authenticated using (%s) with check (%s)',
                   tbl || '_all', tbl, member_read, written);
    return;
  end if;
  execute format('create policy %I on public.%I for select to authenticated using (%s)',
                 tbl || '_read', tbl, coalesce(read_access, member_read));
  execute format('create policy %I on public.%I for insert to authenticated with check (%s)',
                 tbl || '_insert', tbl, inserted);
  execute format('create policy %I on public.%I for update to authenticated using (%s) with check (%s)',
                 tbl || '_update', tbl, member, written);
  if deletable then
    execute format('create policy %I on public.%I for delete to authenticated using (%s)',
                   tbl || '_delete', tbl, member);
  end if;
  if creator is not null then
    execute format('create trigger %I before update on public.%I for each row '
                   'execute function private.member_ids_own_or_unchanged(%L, %L)',
                   tbl || '_member_ids', tbl, 'group_id', creator);
  end if;
end
$$;
revoke all on procedure private.create_household_policies(text, text, text, text, text, boolean, boolean) from public;

-- Runs `statement` once for each of `kinds`, the kind put in where the statement says %1$s (it
-- goes through format()): tables, functions or policies of one shape for several kinds are
-- written once. Called by the feature files while they are loaded; nobody else may run it.
create or replace procedure private.execute_per_kind(kinds text[], statement text)
language plpgsql set search_path = ''
as $$
declare
  kind text;
begin
  foreach kind in array kinds loop
    execute format(statement, kind);
  end loop;
end
$$;
revoke all on procedure private.execute_per_kind(text[], text) from public;

-- A row's household never changes after insert: a member of two households could otherwise move
-- a row (and what hangs from it) into the other one, where it would show the first household's
-- members. The first argument names the group column. The service role may still move rows.
create or replace function private.row_keeps_group() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user = 'authenticated'
     and (to_jsonb(new) ->> tg_argv[0]) is distinct from (to_jsonb(old) ->> tg_argv[0]) then
    raise exception insufficient_privilege
      using message = format('%s of a %s row does not change', tg_argv[0], tg_table_name);
  end if;
  return new;
end
$$;

-- True when `path` names an object of `target_group`: its first segment is the group's id and no
-- segment is empty, "." or "..", so a row cannot point at another household's files or outside
-- the bucket. An absent path passes.
create or replace function private.is_object_path_of_group(path text, target_group uuid) returns boolean
language sql immutable set search_path = ''
as $$
  select path is null
      or (split_part(path, '/', 1) = target_group::text
          and position(E'\\' in path) = 0
          and path !~ '[[:cntrl:]]'
          and not exists (select 1 from unnest(string_to_array(path, '/')) seg
                          where seg in ('', '.', '..')))
$$;
grant execute on function private.is_object_path_of_group(text, uuid) to authenticated, service_role;

-- Configuration is read before sign-in.
grant select on public.app_config to anon;
create policy app_config_read on public.app_config for select to anon, authenticated using (true);

grant select on public.avatars, public.group_avatars to anon;
create policy avatars_read on public.avatars for select to anon, authenticated using (true);
create policy group_avatars_read on public.group_avatars for select to anon, authenticated using (true);

-- A member still reads the row of her own household after it was closed (its `deleted_at` set),
-- as the hosted backend lets her: the client opens the saved household by its id. It reads no
-- `deleted_at` (its group record has no such field), so a closed household opens as an empty one.
-- Its other rows stay shut (`is_group_member`), and a household she has no live member row in
-- stays out of sight.
create or replace function private.has_member_row(target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.users u
    where u.group_id = target_group and u.user_id = auth.uid() and u.deleted_at is null)
$$;
grant execute on function private.has_member_row(uuid) to authenticated, service_role;

create policy groups_read on public.groups for select to authenticated
  using (private.has_member_row(id));

create policy users_read on public.users for select to authenticated
  using (user_id = auth.uid() or group_id in (select private.caller_group_ids()));

-- A read of many pictures (a month of moods, a recipe grid) asks for the caller's groups once.
create policy app_images_read on public.app_images for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy app_images_insert on public.app_images for insert to authenticated
  with check (private.is_group_member(group_id)
              and (uploaded_by_user_id is null or private.is_own_member(uploaded_by_user_id, group_id)));
create policy app_images_update on public.app_images for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id));
create policy app_images_delete on public.app_images for delete to authenticated
  using (private.is_group_member(group_id));
create trigger app_images_member_ids before update on public.app_images
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'uploaded_by_user_id');
create trigger app_images_household_guard before update on public.app_images
  for each row execute function private.row_keeps_group('group_id');
-- The object paths a member writes name objects of the row's own household (a path left as it
-- was is not checked again).
create or replace function private.app_images_paths_of_group() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user = 'authenticated'
     and ((new.file_path is distinct from (case when tg_op = 'UPDATE' then old.file_path end)
           and not private.is_object_path_of_group(new.file_path, new.group_id))
          or (new.r2_object_key is distinct from (case when tg_op = 'UPDATE' then old.r2_object_key end)
              and not private.is_object_path_of_group(new.r2_object_key, new.group_id))
          or (new.thumbnail_r2_object_key is distinct from
                (case when tg_op = 'UPDATE' then old.thumbnail_r2_object_key end)
              and not private.is_object_path_of_group(new.thumbnail_r2_object_key, new.group_id))) then
    raise exception insufficient_privilege
      using message = 'a stored image names an object of its own household';
  end if;
  return new;
end
$$;
create trigger app_images_paths_household_guard before insert or update on public.app_images
  for each row execute function private.app_images_paths_of_group();

-- Which stored-image rows name which stored object, in the order they first named it (a number
-- the server draws, not a time a member may write). The first such row owns the object: the
-- object is hidden from a caller who may not read that row (a private note's or mood's picture, a
-- personal book's receipt), whatever later rows name the same path. A member's own row naming
-- another member's private picture therefore unlocks nothing.
create table private.stored_object_namers (
  image_id uuid primary key references public.app_images (id) on delete cascade,
  path text not null,
  named_order bigint generated always as identity
);
create index stored_object_namers_path_idx on private.stored_object_namers (path, named_order);
revoke all on private.stored_object_namers from public, anon, authenticated;

create or replace function private.stored_object_namers_note() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  insert into private.stored_object_namers (image_id, path) values (new.id, new.file_path)
  on conflict (image_id) do nothing;
  if tg_op = 'UPDATE' and new.file_path is distinct from old.file_path then
    -- A row that names another object now names it last.
    delete from private.stored_object_namers where image_id = new.id;
    insert into private.stored_object_namers (image_id, path) values (new.id, new.file_path);
  end if;
  return null;
end
$$;
-- Part of the storage rules (kept with row security by household on every backend).
create trigger app_images_object_namers_household_guard after insert or update of file_path on public.app_images
  for each row execute function private.stored_object_namers_note();

-- The stored image that owns an object, when a row names it.
create or replace function private.stored_object_owner(object_path text) returns uuid
language sql stable security definer set search_path = ''
as $$
  select n.image_id from private.stored_object_namers n where n.path = object_path
  order by n.named_order limit 1
$$;
grant execute on function private.stored_object_owner(text) to authenticated, service_role;

-- True when a picture is hidden from the caller by its row's rules (a private note's or mood's
-- picture, a personal book's receipt). The checks that accept a picture id for a reward, an album,
-- an album's cover or a recipe run as the function owner and so read past those rules; they ask
-- this. (PL/pgSQL: the rules' functions are created by later files.)
create or replace function private.is_image_hidden_from_caller(image uuid) returns boolean
language plpgsql stable security definer set search_path = ''
as $$
begin
  return image is not null
     and (image in (select private.caller_hidden_note_picture_ids())
          or image in (select private.caller_hidden_mood_picture_ids())
          or image in (select private.caller_hidden_receipt_ids()));
end
$$;
grant execute on function private.is_image_hidden_from_caller(uuid) to authenticated, service_role;

create policy item_images_all on public.shopping_list_todo_item_images for all to authenticated
  using (exists (select 1 from public.app_images i where i.id = image_id and private.is_group_member(i.group_id)))
  with check (exists (select 1 from public.app_images i where i.id = image_id and private.is_group_member(i.group_id)));

-- Support messages are written, never read back by the client.
grant insert on public.support_messages to anon;
create policy support_messages_insert on public.support_messages for insert to anon, authenticated
  with check (user_id is null or private.is_own_member(user_id));
