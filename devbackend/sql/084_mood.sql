-- The mood journal of a household: daily moods with an optional diary and pictures, the comments
-- of the members on them and each member's bookmarks. Every row belongs to a group and the
-- policies admit only live members of that group.
--
-- Private moods: a mood marked private is seen by its author only. The read policy applies that
-- rule, and the pictures, comments and bookmarks of a mood follow its visibility, so another
-- member's client never receives a private mood nor anything attached to it, whatever filter it
-- sends. Only the author changes or deletes a mood or a comment.

create table public.daily_moods (
  id uuid primary key,
  user_id uuid not null references public.users (id) on delete cascade,
  group_id uuid not null references public.groups (id) on delete cascade,
  -- -2 (worst) to 2 (best).
  mood_type integer not null check (mood_type between -2 and 2),
  diary_text text,
  is_private boolean not null default false,
  recorded_at timestamptz not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);
create index daily_moods_group_recorded_idx on public.daily_moods (group_id, recorded_at desc);
create index daily_moods_user_idx on public.daily_moods (user_id);

create table public.daily_mood_images (
  daily_mood_id uuid not null references public.daily_moods (id) on delete cascade,
  image_id uuid not null references public.app_images (id) on delete cascade,
  display_order integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  primary key (daily_mood_id, image_id)
);
create index daily_mood_images_image_idx on public.daily_mood_images (image_id);

create table public.mood_comments (
  id uuid primary key,
  daily_mood_id uuid not null references public.daily_moods (id) on delete cascade,
  user_id uuid not null references public.users (id) on delete cascade,
  group_id uuid not null references public.groups (id) on delete cascade,
  content text not null check (length(btrim(content)) > 0),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index mood_comments_mood_created_idx on public.mood_comments (daily_mood_id, created_at desc);

create table public.mood_bookmarks (
  id uuid primary key default gen_random_uuid(),
  daily_mood_id uuid not null references public.daily_moods (id) on delete cascade,
  user_id uuid not null references public.users (id) on delete cascade,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_at timestamptz not null default now(),
  -- A member bookmarks a mood once, however often the button is pressed.
  unique (daily_mood_id, user_id)
);
create index mood_bookmarks_user_idx on public.mood_bookmarks (user_id, group_id);

-- True when the caller may see a mood of `target_group` by `author` with this privacy.
create or replace function private.can_see_mood(target_group uuid, author uuid, is_private boolean)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select private.is_group_member(target_group)
     and (not coalesce(is_private, false) or private.is_own_member(author, target_group))
$$;
grant execute on function private.can_see_mood(uuid, uuid, boolean) to authenticated, service_role;

-- True when the mood exists, lies in `target_group` (when given) and the caller may see it.
create or replace function private.is_visible_mood(mood uuid, target_group uuid default null) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.daily_moods m
    where m.id = mood and (target_group is null or m.group_id = target_group)
      and private.can_see_mood(m.group_id, m.user_id, m.is_private))
$$;
grant execute on function private.is_visible_mood(uuid, uuid) to authenticated, service_role;

-- True when the caller wrote the mood.
create or replace function private.is_own_mood(mood uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.daily_moods m
    where m.id = mood and private.is_own_member(m.user_id, m.group_id))
$$;
grant execute on function private.is_own_mood(uuid) to authenticated, service_role;

-- A mood and a comment keep their author, group and (for a comment) mood.
create or replace function private.mood_rows_keep_owner() returns trigger
language plpgsql set search_path = ''
as $$
begin
  if current_user = 'authenticated'
     and (new.user_id is distinct from old.user_id or new.group_id is distinct from old.group_id
          or (to_jsonb(new) ->> 'daily_mood_id') is distinct from (to_jsonb(old) ->> 'daily_mood_id')) then
    raise exception insufficient_privilege using message = 'a mood row keeps its author and group';
  end if;
  return new;
end
$$;
create trigger daily_moods_keep_owner before update on public.daily_moods
  for each row execute function private.mood_rows_keep_owner();
create trigger mood_comments_keep_owner before update on public.mood_comments
  for each row execute function private.mood_rows_keep_owner();

-- Written out rather than through can_see_mood: the caller's groups are read once per statement
-- (a hashed sub-plan) and only a private mood asks whose it is, so a month of moods does not cost a
-- membership look-up per row. The same rule as can_see_mood (is_private is never null).
create policy daily_moods_read on public.daily_moods for select to authenticated
  using (group_id in (select private.caller_group_ids())
         and (not is_private or private.is_own_member(user_id, group_id)));
create policy daily_moods_insert on public.daily_moods for insert to authenticated
  with check (private.is_group_member(group_id) and private.is_own_member(user_id, group_id));
create policy daily_moods_update on public.daily_moods for update to authenticated
  using (private.is_own_member(user_id, group_id))
  with check (private.is_own_member(user_id, group_id));
create policy daily_moods_delete on public.daily_moods for delete to authenticated
  using (private.is_own_member(user_id, group_id));

-- Links follow the mood: seen with it, written by its author, to a picture of the same group.
-- The mood is read under its own policy here, so a link is seen exactly when its mood is.
create policy daily_mood_images_read on public.daily_mood_images for select to authenticated
  using (exists (select 1 from public.daily_moods m where m.id = daily_mood_id));
create policy daily_mood_images_insert on public.daily_mood_images for insert to authenticated
  with check (private.is_own_mood(daily_mood_id)
              and exists (select 1 from public.app_images i join public.daily_moods m on m.id = daily_mood_id
                          where i.id = image_id and i.group_id = m.group_id));
create policy daily_mood_images_update on public.daily_mood_images for update to authenticated
  using (private.is_own_mood(daily_mood_id))
  with check (private.is_own_mood(daily_mood_id));
create policy daily_mood_images_delete on public.daily_mood_images for delete to authenticated
  using (private.is_own_mood(daily_mood_id));

create policy mood_comments_read on public.mood_comments for select to authenticated
  using (private.is_visible_mood(daily_mood_id, group_id));
create policy mood_comments_insert on public.mood_comments for insert to authenticated
  with check (private.is_visible_mood(daily_mood_id, group_id) and private.is_own_member(user_id, group_id));
create policy mood_comments_update on public.mood_comments for update to authenticated
  using (private.is_own_member(user_id, group_id))
  with check (private.is_own_member(user_id, group_id));
create policy mood_comments_delete on public.mood_comments for delete to authenticated
  using (private.is_own_member(user_id, group_id));

-- A member sees and writes only their own bookmarks, on moods they can see.
create policy mood_bookmarks_read on public.mood_bookmarks for select to authenticated
  using (private.is_own_member(user_id, group_id) and private.is_visible_mood(daily_mood_id, group_id));
create policy mood_bookmarks_insert on public.mood_bookmarks for insert to authenticated
  with check (private.is_own_member(user_id, group_id) and private.is_visible_mood(daily_mood_id, group_id));
create policy mood_bookmarks_update on public.mood_bookmarks for update to authenticated
  using (private.is_own_member(user_id, group_id))
  with check (private.is_own_member(user_id, group_id) and private.is_visible_mood(daily_mood_id, group_id));
create policy mood_bookmarks_delete on public.mood_bookmarks for delete to authenticated
  using (private.is_own_member(user_id, group_id));

-- Stores a mood and its picture links in one transaction: a new mood (its id unknown so far) is
-- inserted for `_user_id` in `_group_id`; an existing one is updated (its author and group stay).
-- Then the links to `_removed_image_ids` go and `_added_image_ids` are linked in that order,
-- numbered from 0. Runs with the caller's rights, so only the author writes; a failure at any step
-- leaves the mood and its links as they were. Answers the ids of the pictures that were unlinked
-- and no longer belong to any mood, for the client to remove.
create or replace function public.save_daily_mood(_id uuid, _group_id uuid, _user_id uuid, _mood_type integer,
                                                  _diary_text text, _is_private boolean, _recorded_at timestamptz,
                                                  _added_image_ids uuid[] default '{}',
                                                  _removed_image_ids uuid[] default '{}')
returns json
language plpgsql security invoker set search_path = ''
as $$
declare
  stored_group uuid;
  released uuid[];
begin
  select m.group_id into stored_group from public.daily_moods m where m.id = _id;
  if stored_group is null then
    -- An id the caller cannot see may still be taken (another member's private mood): that answers
    -- exactly as a visible mood of another author does, so the refusal confirms nothing.
    begin
      insert into public.daily_moods (id, user_id, group_id, mood_type, diary_text, is_private, recorded_at)
      values (_id, _user_id, _group_id, _mood_type, _diary_text, coalesce(_is_private, false), _recorded_at);
    exception when unique_violation then
      raise exception 'mood % may only be changed by its author', _id using errcode = '42501';
    end;
  else
    update public.daily_moods
    set mood_type = _mood_type, diary_text = _diary_text, is_private = coalesce(_is_private, false),
        recorded_at = _recorded_at, updated_at = now()
    where id = _id;
    if not found then
      raise exception 'mood % may only be changed by its author', _id using errcode = '42501';
    end if;
  end if;

  delete from public.daily_mood_images l
  where l.daily_mood_id = _id and l.image_id = any (coalesce(_removed_image_ids, '{}'));
  select coalesce(array_agg(r), '{}') into released
  from unnest(coalesce(_removed_image_ids, '{}')) r
  where not exists (select 1 from public.daily_mood_images l where l.image_id = r);

  insert into public.daily_mood_images (daily_mood_id, image_id, display_order)
  select _id, a.image_id, (a.n - 1)::integer
  from unnest(coalesce(_added_image_ids, '{}')) with ordinality as a(image_id, n)
  on conflict (daily_mood_id, image_id) do nothing;

  return json_build_object('id', _id, 'released_image_ids', to_json(released));
end
$$;
revoke execute on function public.save_daily_mood(uuid, uuid, uuid, integer, text, boolean, timestamptz, uuid[], uuid[])
  from public, anon;
grant execute on function public.save_daily_mood(uuid, uuid, uuid, integer, text, boolean, timestamptz, uuid[], uuid[])
  to authenticated, service_role;

-- The pictures of a private mood are the author's too: their stored-image rows (and so their
-- object paths, which are what a signed URL is asked for) stay hidden from the other members.
-- A picture is hidden when a mood links it that the caller may not see (can_see_mood) and that is
-- private or of another group than the picture. The hidden pictures of the caller's households are
-- listed once per statement (a hashed sub-plan), the rule written out over the caller's member rows,
-- so a read of many pictures costs no function call per picture row; pictures outside the caller's
-- households are not readable at all (app_images_read).
create or replace function private.caller_hidden_mood_picture_ids() returns setof uuid
language plpgsql stable security definer set search_path = ''
as $$
begin
  return query
    with me as (select u.id, u.group_id from public.users u where u.user_id = auth.uid() and u.deleted_at is null)
    select l.image_id
    from public.app_images i
    join public.daily_mood_images l on l.image_id = i.id
    join public.daily_moods m on m.id = l.daily_mood_id
    where i.group_id in (select group_id from me)
      and (m.is_private or m.group_id is distinct from i.group_id)
      and not (m.group_id in (select group_id from me)
               and (not coalesce(m.is_private, false)
                    or exists (select 1 from me where me.id = m.user_id and me.group_id = m.group_id)));
end
$$;
grant execute on function private.caller_hidden_mood_picture_ids() to authenticated, service_role;
create policy app_images_mood_privacy on public.app_images as restrictive for select to authenticated
  using (id not in (select private.caller_hidden_mood_picture_ids()));
