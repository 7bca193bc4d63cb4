-- Notes of a household: folders, notes, the pictures shown in a note, and the two read functions
-- the note page uses. Every row belongs to a group (a picture link through its note as well), and
-- the policies admit only live members of that group.
--
-- Private notes: a note marked private is seen, changed and deleted by the member who wrote it
-- only. The policies, both read functions and the folder counts apply that rule, so another
-- member neither lists, finds, counts nor opens it.

create table public.note_folders (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  emoji text,
  group_id uuid not null references public.groups (id) on delete cascade,
  "order" integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index note_folders_group_idx on public.note_folders (group_id, "order");

create table public.notes (
  id uuid primary key,
  title text not null default '',
  -- The editor's document as compact delta JSON (older rows may hold plain text).
  content text,
  folder_id uuid references public.note_folders (id) on delete set null,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  created_user_id uuid not null references public.users (id),
  updated_user_id uuid references public.users (id) on delete set null,
  is_private boolean not null default false
);
-- The list's order (newest change first, nulls last, then id) as the indexes hold it: a page, or
-- the page after a listed note, is then read from the index and stopped after its rows. An index
-- in `desc` alone (nulls first) does not match that order, and every page sorted all the
-- household's notes, checking the read rule on each.
-- The read rule's columns ride along, so a page far down the list is found in the index alone.
create index notes_group_updated_idx on public.notes (group_id, updated_at desc nulls last, id)
  include (is_private, created_user_id);
create index notes_folder_idx on public.notes (folder_id, updated_at desc nulls last, id)
  include (group_id, is_private, created_user_id);

create table public.note_images (
  id uuid primary key default gen_random_uuid(),
  note_id uuid not null references public.notes (id) on delete cascade,
  image_id uuid not null references public.app_images (id) on delete cascade,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_at timestamptz not null default now()
);
create index note_images_note_idx on public.note_images (note_id, created_at);
create index note_images_image_idx on public.note_images (image_id);

-- Links from messages, events and todos to a note. Their own features fill them; the note feature
-- only removes a deleted note's links. A link never outlives its note.
create table if not exists public.message_note_links (
  id uuid primary key default gen_random_uuid(),
  message_id uuid,
  note_id uuid not null references public.notes (id) on delete cascade,
  created_at timestamptz not null default now()
);
create table if not exists public.event_note_links (
  id uuid primary key default gen_random_uuid(),
  event_id uuid,
  note_id uuid not null references public.notes (id) on delete cascade,
  created_at timestamptz not null default now()
);
create table if not exists public.todo_note_links (
  id uuid primary key default gen_random_uuid(),
  todo_id uuid,
  note_id uuid not null references public.notes (id) on delete cascade,
  created_at timestamptz not null default now()
);

-- An event's note link names a real note and goes with it (the calendar's read embeds the notes
-- through this key).
alter table public.event_notes
  add constraint event_notes_note_id_fkey foreign key (note_id) references public.notes (id) on delete cascade;
create index event_notes_note_idx on public.event_notes (note_id);

-- A new folder goes after the group's last one.
create or replace function private.note_folders_next_order() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  select coalesce(max(f."order") + 1, 0) into new."order"
  from public.note_folders f where f.group_id = new.group_id;
  return new;
end
$$;
create trigger note_folders_next_order before insert on public.note_folders
  for each row execute function private.note_folders_next_order();

-- True when the caller may see a note of `target_group` written by `creator` with this privacy.
create or replace function private.can_see_note(target_group uuid, creator uuid, is_private boolean)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select private.is_group_member(target_group)
     and (not is_private or private.is_own_member(creator, target_group))
$$;
grant execute on function private.can_see_note(uuid, uuid, boolean) to authenticated, service_role;

-- True when the note exists, lies in `target_group` and the caller may see it.
create or replace function private.is_visible_note_of_group(target_note uuid, target_group uuid)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.notes n
    where n.id = target_note and n.group_id = target_group
      and private.can_see_note(n.group_id, n.created_user_id, n.is_private))
$$;
grant execute on function private.is_visible_note_of_group(uuid, uuid) to authenticated, service_role;

-- A folder named by a note must belong to the note's group.
create or replace function private.is_note_folder_of_group(folder uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select folder is null or exists (
    select 1 from public.note_folders f where f.id = folder and f.group_id = target_group)
$$;
grant execute on function private.is_note_folder_of_group(uuid, uuid) to authenticated, service_role;

-- A note keeps its group and its creator: an update may not move it to another household or put
-- it in another member's name.
create or replace function private.notes_keep_owner() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user = 'authenticated'
     and (new.group_id is distinct from old.group_id or new.created_user_id is distinct from old.created_user_id) then
    raise exception insufficient_privilege using message = 'a note keeps its group and creator';
  end if;
  return new;
end
$$;
create trigger notes_keep_owner before update on public.notes
  for each row execute function private.notes_keep_owner();

create or replace function private.note_folders_keep_group() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user = 'authenticated' and new.group_id is distinct from old.group_id then
    raise exception insufficient_privilege using message = 'a folder keeps its group';
  end if;
  return new;
end
$$;
create trigger note_folders_keep_group before update on public.note_folders
  for each row execute function private.note_folders_keep_group();

create policy note_folders_read on public.note_folders for select to authenticated
  using (private.is_group_member(group_id));
create policy note_folders_insert on public.note_folders for insert to authenticated
  with check (private.is_group_member(group_id));
create policy note_folders_update on public.note_folders for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id));
create policy note_folders_delete on public.note_folders for delete to authenticated
  using (private.is_group_member(group_id));

-- can_see_note written out: the caller's households are listed once per statement, so a read that
-- passes over many notes calls a function only for the private ones.
create policy notes_read on public.notes for select to authenticated
  using (group_id in (select private.caller_group_ids())
         and (not is_private or private.is_own_member(created_user_id, group_id)));
create policy notes_insert on public.notes for insert to authenticated
  with check (private.is_group_member(group_id)
              and private.is_own_member(created_user_id, group_id)
              and (updated_user_id is null or private.is_own_member(updated_user_id, group_id))
              and private.is_note_folder_of_group(folder_id, group_id));
create policy notes_update on public.notes for update to authenticated
  using (private.can_see_note(group_id, created_user_id, is_private))
  with check (private.can_see_note(group_id, created_user_id, is_private)
              and (updated_user_id is null or private.is_own_member(updated_user_id, group_id))
              and private.is_note_folder_of_group(folder_id, group_id));
create policy notes_delete on public.notes for delete to authenticated
  using (private.can_see_note(group_id, created_user_id, is_private));

-- A picture link joins a note and a picture of the same household.
create policy note_images_read on public.note_images for select to authenticated
  using (private.is_visible_note_of_group(note_id, group_id));
create policy note_images_insert on public.note_images for insert to authenticated
  with check (private.is_visible_note_of_group(note_id, group_id)
              and exists (select 1 from public.app_images i where i.id = image_id and i.group_id = note_images.group_id));
create policy note_images_delete on public.note_images for delete to authenticated
  using (private.is_visible_note_of_group(note_id, group_id));

-- True when the caller may see the note and it lies in the same household as the event: a link
-- joins two rows of one household, and never one the caller may not read.
create or replace function private.is_visible_note_of_event(target_note uuid, target_event uuid)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.events e
    where e.id = target_event and private.is_visible_note_of_group(target_note, e.group_id))
$$;
grant execute on function private.is_visible_note_of_event(uuid, uuid) to authenticated, service_role;

-- The same for a todo.
create or replace function private.is_visible_note_of_todo(target_note uuid, target_todo uuid)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.todos t
    where t.id = target_todo and private.is_group_member(t.group_id)
      and private.is_visible_note_of_group(target_note, t.group_id))
$$;
grant execute on function private.is_visible_note_of_todo(uuid, uuid) to authenticated, service_role;

-- An event's note links: the event and the note must both be visible to the caller and of one
-- household (the calendar's own policy checked the event only).
drop policy if exists event_notes_all on public.event_notes;
create policy event_notes_all on public.event_notes for all to authenticated
  using (private.can_see_event(event_id) and private.is_visible_note_of_event(note_id, event_id))
  with check (private.can_see_event(event_id) and private.is_visible_note_of_event(note_id, event_id));

create policy message_note_links_all on public.message_note_links for all to authenticated
  using (exists (select 1 from public.notes n where n.id = note_id))
  with check (exists (select 1 from public.notes n where n.id = note_id));
create policy event_note_links_all on public.event_note_links for all to authenticated
  using (exists (select 1 from public.notes n where n.id = note_id))
  with check (private.can_see_event(event_id) and private.is_visible_note_of_event(note_id, event_id));
create policy todo_note_links_all on public.todo_note_links for all to authenticated
  using (exists (select 1 from public.notes n where n.id = note_id))
  with check (private.is_visible_note_of_todo(note_id, todo_id));

-- The pictures of a private note are its author's too: their stored-image rows (and so the paths a
-- signed URL is asked for) stay hidden from the other members, as the note is. More generally a
-- picture is hidden from a caller when it is linked to a note the caller may not see (can_see_note);
-- pictures outside the caller's households are not readable at all (app_images_read).
--
-- Every read of stored images checks this, so it must not cost a pass over the household's notes
-- or picture links. A hidden picture of the caller's households is linked either to another
-- member's private note there, found through the index of private notes, or to a note of a
-- household the caller is not in. Members never make such a link (a link joins a note and a picture
-- of one household), but the service role may move a note or a picture, or link across households:
-- the links whose note and picture lie in different households are kept in a list of their own by
-- triggers, and only those are checked for the second case.
create index notes_private_idx on public.notes (group_id) where is_private;

create table private.note_picture_strays (
  link_id uuid primary key references public.note_images (id) on delete cascade,
  image_id uuid not null
);
revoke all on private.note_picture_strays from public, anon, authenticated;

-- Lists again the links a row change touches (one link, a note's links or a picture's links),
-- keeping those whose note and picture lie in different households. The triggers are part of the
-- row security by household (named *_household_guard, so a backend without our optional functions
-- keeps them too).
create or replace function private.note_picture_strays_refresh() returns trigger
language plpgsql security definer set search_path = ''
as $$
declare
  touched uuid[];
begin
  if tg_table_name = 'note_images' then
    -- The note and the picture are held until this link is listed: a move of either at the same
    -- time waits for it, and then finds the link when it lists the moved row's links.
    perform 1 from public.notes n where n.id = new.note_id for share;
    perform 1 from public.app_images i where i.id = new.image_id for share;
  end if;
  -- One refresh at a time, each until its transaction ends: a move of a note and a move of its
  -- picture at the same time would otherwise each list the link against the other's old household
  -- and leave an entry that no longer holds (or miss one). The one that waits reads, once it runs,
  -- what the other committed.
  perform pg_advisory_xact_lock(hashtext('private.note_picture_strays'));
  if tg_table_name = 'note_images' then
    touched := array[new.id];
  elsif tg_table_name = 'notes' then
    select coalesce(array_agg(l.id), '{}') into touched from public.note_images l where l.note_id = new.id;
  else
    select coalesce(array_agg(l.id), '{}') into touched from public.note_images l where l.image_id = new.id;
  end if;
  delete from private.note_picture_strays s where s.link_id = any (touched);
  insert into private.note_picture_strays (link_id, image_id)
  select l.id, l.image_id
  from public.note_images l
  join public.notes n on n.id = l.note_id
  join public.app_images i on i.id = l.image_id
  where l.id = any (touched) and n.group_id <> i.group_id
  on conflict (link_id) do update set image_id = excluded.image_id;
  return null;
end
$$;
create trigger note_images_strays_household_guard after insert or update of note_id, image_id on public.note_images
  for each row execute function private.note_picture_strays_refresh();
create trigger notes_picture_strays_household_guard after update of group_id on public.notes
  for each row when (old.group_id is distinct from new.group_id)
  execute function private.note_picture_strays_refresh();
create trigger app_images_note_strays_household_guard after update of group_id on public.app_images
  for each row when (old.group_id is distinct from new.group_id)
  execute function private.note_picture_strays_refresh();
insert into private.note_picture_strays (link_id, image_id)
select l.id, l.image_id
from public.note_images l
join public.notes n on n.id = l.note_id
join public.app_images i on i.id = l.image_id
where n.group_id <> i.group_id;

-- The hidden pictures of the caller, listed once per statement (a hashed sub-plan): can_see_note
-- written out over the caller's member rows for the two cases above.
create or replace function private.caller_hidden_note_picture_ids() returns setof uuid
language plpgsql stable security definer set search_path = ''
as $$
begin
  return query
    with me as (select u.id, u.group_id from public.users u where u.user_id = auth.uid() and u.deleted_at is null)
    select l.image_id
    from public.notes n
    join public.note_images l on l.note_id = n.id
    where n.is_private and n.group_id in (select group_id from me)
      and not exists (select 1 from me where me.id = n.created_user_id and me.group_id = n.group_id)
    union all
    -- The list only points at candidates; the links' rows say what holds now, so an entry left
    -- behind by a failed or raced refresh never hides a picture.
    select l.image_id
    from private.note_picture_strays s
    join public.note_images l on l.id = s.link_id
    join public.notes n on n.id = l.note_id
    join public.app_images i on i.id = l.image_id
    where n.group_id <> i.group_id and n.group_id not in (select group_id from me);
end
$$;
grant execute on function private.caller_hidden_note_picture_ids() to authenticated, service_role;
create policy app_images_note_privacy on public.app_images as restrictive for select to authenticated
  using (id not in (select private.caller_hidden_note_picture_ids()));


-- A row of the note list as the read function answers it: the note's columns but its content, with
-- its folder embedded.
create or replace function private.listed_note_json(note_id uuid, title text, folder_id uuid, group_id uuid,
                                                    created_at timestamptz, updated_at timestamptz,
                                                    created_user_id uuid, is_private boolean) returns json
language sql stable security definer set search_path = ''
as $$
  select json_build_object(
    'id', note_id,
    'title', title,
    'folder_id', folder_id,
    'group_id', group_id,
    'created_at', created_at,
    'updated_at', updated_at,
    'created_user_id', created_user_id,
    'is_private', is_private,
    'folder', (select json_build_object('id', f.id, 'name', f.name, 'emoji', f.emoji, 'group_id', f.group_id,
                                        'created_at', f.created_at, 'updated_at', f.updated_at)
               from public.note_folders f where f.id = listed_note_json.folder_id))
$$;
revoke execute on function private.listed_note_json(uuid, text, uuid, uuid, timestamptz, timestamptz, uuid, boolean)
  from public, anon;

-- One page of 20 notes of the group, newest change first (the id breaks ties, so pages never
-- overlap), all notes or those of one folder, each with its folder embedded and without its content:
-- the list shows a note's title, folder and times, and a note is read whole only when it is opened
-- (a page of long notes sent whole was tens of megabytes). Membership is checked
-- once up front; the private rule is applied per note as the policy would, against the caller's
-- own member rows read once. The page's ids are found first, from the index alone, and only its 20
-- rows are then read and built: the notes passed over on the way to a far offset cost an index
-- entry each, not an answer row. No note's text is read at all (the row is never taken whole). Each case has its own
-- statement so that each is planned on its own index.
create or replace function public.get_notes_with_folder_v2(p_folder_id uuid, p_group_id uuid, p_offset integer)
returns setof json
language plpgsql stable security definer set search_path = ''
as $$
declare
  skipped constant bigint := greatest(coalesce(p_offset, 0), 0);
  mine uuid[];
begin
  if not private.is_group_member(p_group_id) then
    return;
  end if;
  select array_agg(u.id) into mine from public.users u
  where u.group_id = p_group_id and u.user_id = auth.uid() and u.deleted_at is null;
  if p_folder_id is null then
    return query
      with page as materialized (
        select n.id, n.updated_at from public.notes n
        where n.group_id = p_group_id and (not n.is_private or n.created_user_id = any (mine))
        order by n.updated_at desc nulls last, n.id
        offset skipped limit 20)
      select private.listed_note_json(n.id, n.title, n.folder_id, n.group_id, n.created_at, n.updated_at,
                                      n.created_user_id, n.is_private)
      from page p join public.notes n on n.id = p.id
      order by p.updated_at desc nulls last, p.id;
  else
    return query
      with page as materialized (
        select n.id, n.updated_at from public.notes n
        where n.folder_id = p_folder_id and n.group_id = p_group_id and (not n.is_private or n.created_user_id = any (mine))
        order by n.updated_at desc nulls last, n.id
        offset skipped limit 20)
      select private.listed_note_json(n.id, n.title, n.folder_id, n.group_id, n.created_at, n.updated_at,
                                      n.created_user_id, n.is_private)
      from page p join public.notes n on n.id = p.id
      order by p.updated_at desc nulls last, p.id;
  end if;
end
$$;
revoke execute on function public.get_notes_with_folder_v2(uuid, uuid, integer) from public, anon;
grant execute on function public.get_notes_with_folder_v2(uuid, uuid, integer) to authenticated, service_role;

-- The group's folders in their order with the number of notes the caller sees in each, and the
-- number of all notes the caller sees. A caller outside the group gets no folders and 0.
create or replace function public.get_note_folders_with_total_note(p_group_id uuid)
returns json
language sql stable security definer set search_path = ''
as $$
  with visible as (
    select n.folder_id from public.notes n
    where private.is_group_member(p_group_id) and n.group_id = p_group_id
      and (not n.is_private or private.is_own_member(n.created_user_id, p_group_id))
  )
  select json_build_object(
    'note_folders', coalesce((
      select json_agg(json_build_object('id', f.id, 'name', f.name, 'emoji', f.emoji, 'group_id', f.group_id,
                                        'note_count', (select count(*) from visible v where v.folder_id = f.id),
                                        'order', f."order", 'created_at', f.created_at, 'updated_at', f.updated_at)
                      order by f."order", f.created_at, f.id)
      from public.note_folders f
      where private.is_group_member(p_group_id) and f.group_id = p_group_id), '[]'::json),
    'total_note', (select count(*) from visible))
$$;
revoke execute on function public.get_note_folders_with_total_note(uuid) from public, anon;
grant execute on function public.get_note_folders_with_total_note(uuid) to authenticated, service_role;
