-- The photo and video album of a household: albums (nested through parent_album_id) and the rows
-- that put a stored picture or video (app_images) into an album. Every row belongs to a group and
-- the policies admit only live members of that group; a member id written by a request must be
-- the caller's own.

create table public.albums (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  -- Deleting an album deletes its child albums with it: a child whose parent is gone would be
  -- neither top-level nor reachable from any album.
  parent_album_id uuid references public.albums (id) on delete cascade,
  title text not null,
  description text,
  emoji text,
  cover_image_id uuid references public.app_images (id) on delete set null,
  sort_order integer not null default 0,
  is_favorite boolean not null default false,
  is_archived boolean not null default false,
  created_by_user_id uuid not null references public.users (id),
  updated_by_user_id uuid references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index albums_group_parent_idx on public.albums (group_id, parent_album_id, sort_order, created_at desc);
create index albums_parent_idx on public.albums (parent_album_id);

create table public.album_images (
  id uuid primary key default gen_random_uuid(),
  -- A row whose album was deleted stays (the dashboard shows it without an album).
  album_id uuid references public.albums (id) on delete set null,
  image_id uuid not null references public.app_images (id) on delete cascade,
  group_id uuid not null references public.groups (id) on delete cascade,
  display_order integer not null default 0,
  is_favorite boolean not null default false,
  added_by_user_id uuid references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
-- Pages are read newest first; the id breaks ties so that a page boundary never splits rows of
-- one instant differently between two reads. In the page's own order, so a page after a cursor
-- is read from the cursor on and needs no sort.
create index album_images_album_created_idx on public.album_images (album_id, created_at desc, id desc);
create index album_images_group_created_idx on public.album_images (group_id, created_at desc);
create index album_images_image_idx on public.album_images (image_id);

-- True when the album (none counts as true) lies in the given group.
create or replace function private.is_album_of_group(album uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select album is null or exists (
    select 1 from public.albums a where a.id = album and a.group_id = target_group)
$$;
grant execute on function private.is_album_of_group(uuid, uuid) to authenticated, service_role;

-- True when the stored image (none counts as true) lies in the given group and the caller may see
-- it (a private note's picture does not become an album's picture or cover).
create or replace function private.is_image_of_group(image uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select image is null or (exists (
    select 1 from public.app_images i where i.id = image and i.group_id = target_group)
    and not private.is_image_hidden_from_caller(image))
$$;
grant execute on function private.is_image_of_group(uuid, uuid) to authenticated, service_role;


create policy albums_read on public.albums for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy albums_insert on public.albums for insert to authenticated
  with check (private.is_group_member(group_id)
              and private.is_own_member(created_by_user_id, group_id)
              and (updated_by_user_id is null or private.is_own_member(updated_by_user_id, group_id))
              and private.is_album_of_group(parent_album_id, group_id)
              and private.is_image_of_group(cover_image_id, group_id));
create policy albums_update on public.albums for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id)
              and private.is_album_of_group(parent_album_id, group_id)
              and private.is_image_of_group(cover_image_id, group_id));
create policy albums_delete on public.albums for delete to authenticated
  using (private.is_group_member(group_id));
create trigger albums_member_ids before update on public.albums
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'created_by_user_id',
                                                                     'updated_by_user_id');
create trigger albums_household_guard before update on public.albums
  for each row execute function private.row_keeps_group('group_id');

-- An album is never its own ancestor: a loop of parents has no top-level album, so every album in
-- it would vanish from every member's view.
create or replace function private.albums_no_parent_loop() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  if new.parent_album_id is not null and exists (
       with recursive up(id, depth) as (
         select new.parent_album_id, 1
         union all
         select a.parent_album_id, up.depth + 1 from public.albums a join up on a.id = up.id
         where a.parent_album_id is not null and up.depth < 1000)
       select 1 from up where up.id = new.id) then
    raise exception 'an album cannot lie inside itself' using errcode = '23514';
  end if;
  return new;
end
$$;
create trigger albums_parent_loop_household_guard before insert or update of parent_album_id on public.albums
  for each row execute function private.albums_no_parent_loop();

create policy album_images_read on public.album_images for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy album_images_insert on public.album_images for insert to authenticated
  with check (private.is_group_member(group_id)
              and (added_by_user_id is null or private.is_own_member(added_by_user_id, group_id))
              and private.is_album_of_group(album_id, group_id)
              and private.is_image_of_group(image_id, group_id));
create policy album_images_update on public.album_images for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id)
              and private.is_album_of_group(album_id, group_id)
              and private.is_image_of_group(image_id, group_id));
create policy album_images_delete on public.album_images for delete to authenticated
  using (private.is_group_member(group_id));
create trigger album_images_member_ids before update on public.album_images
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'added_by_user_id');
create trigger album_images_household_guard before update on public.album_images
  for each row execute function private.row_keeps_group('group_id');

-- Records one uploaded file: its app_images row and the album_images row that puts it into the
-- album, in one transaction, so that a failure leaves neither (the client then removes the stored
-- object). Both rows carry the same instant. Runs with the caller's rights: the policies of both
-- tables apply. Answers the new album_images row.
create or replace function public.add_album_media(_image_id uuid, _group_id uuid, _album_id uuid, _member_id uuid,
                                                  _object_key text, _size bigint, _mime_type text,
                                                  _at timestamptz)
returns json
language plpgsql security invoker set search_path = ''
as $$
declare
  added public.album_images;
begin
  if _album_id is null or not private.is_album_of_group(_album_id, _group_id) then
    raise exception 'album % not found', _album_id using errcode = '42501';
  end if;
  -- The media worker stores an album's files under <group>/<album>/<file name>; a key anywhere else
  -- would name another household's object or leave the bucket.
  if _object_key is null or _object_key !~* '^[0-9a-f-]{36}/[0-9a-f-]{36}/[^/\\]+$'
     or lower(split_part(_object_key, '/', 1)) <> _group_id::text
     or lower(split_part(_object_key, '/', 2)) <> _album_id::text
     or split_part(_object_key, '/', 3) in ('.', '..') then
    raise exception 'media key % is not a file of album %', _object_key, _album_id using errcode = '22023';
  end if;
  -- The same upload sent again (its answer was lost) finds its rows stored and adds nothing.
  insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id,
                                 created_at, updated_at, storage_provider, r2_object_key, mime_type)
  values (_image_id, _group_id, _object_key, _size, regexp_replace(_mime_type, '^.*/', ''), _at, _member_id,
          _at, _at, 'cloudflare_r2', _object_key, _mime_type)
  on conflict (id) do nothing;
  if not exists (select 1 from public.app_images
                 where id = _image_id and group_id = _group_id and r2_object_key = _object_key) then
    raise exception 'picture % is another upload', _image_id using errcode = '23505';
  end if;
  select * into added from public.album_images where album_id = _album_id and image_id = _image_id limit 1;
  if found then
    return to_json(added);
  end if;
  insert into public.album_images (album_id, image_id, group_id, display_order, is_favorite, added_by_user_id,
                                   created_at, updated_at)
  values (_album_id, _image_id, _group_id, 0, false, _member_id, _at, _at)
  returning * into added;
  return to_json(added);
end
$$;
revoke execute on function public.add_album_media(uuid, uuid, uuid, uuid, text, bigint, text, timestamptz)
  from public, anon;
grant execute on function public.add_album_media(uuid, uuid, uuid, uuid, text, bigint, text, timestamptz)
  to authenticated, service_role;
