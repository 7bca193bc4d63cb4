-- The shared calendar of a household: events with their members, alerts, repeat rule, skipped
-- occurrences and linked notes, the household's colour labels, public holidays, and the two read
-- functions that expand repeating events into the occurrences of a range.
--
-- Every event row belongs to a group; its child rows reach the group through the event. Members of
-- the group see and write its events, except that a private event is seen only by its creator and
-- the members who joined it.

create table public.events (
  id uuid primary key default gen_random_uuid(),
  title text not null,
  description text,
  start_datetime timestamptz not null,
  end_datetime timestamptz,
  all_day boolean not null default false,
  -- Six hex digits, with or without "#", in either case (several clients write it).
  color text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_user_id uuid not null references public.users (id) on delete cascade,
  is_private boolean not null default false,
  location text,
  external_event_id text,
  external_calendar_id text
);
create index events_group_start_idx on public.events (group_id, start_datetime) where deleted_at is null;

-- Stored instants stay within the years a calendar shows (1900 up to 2200), an event ends no earlier
-- than it starts and lasts at most 366 days: every member's reads expand these rows, so one row
-- must not make them unbounded.
alter table public.events
  add constraint events_start_in_range
    check (start_datetime >= '1900-01-01T00:00:00Z' and start_datetime < '2200-01-01T00:00:00Z'),
  add constraint events_end_after_start
    check (end_datetime is null
           or (end_datetime >= start_datetime and end_datetime <= start_datetime + interval '366 days'));

create table public.event_users (
  event_id uuid not null references public.events (id) on delete cascade,
  user_id uuid not null references public.users (id) on delete cascade,
  primary key (event_id, user_id)
);
create index event_users_user_idx on public.event_users (user_id);

create table public.event_alerts (
  id uuid primary key default gen_random_uuid(),
  event_id uuid not null references public.events (id) on delete cascade,
  -- Minutes before the start; 0 is at the start.
  alert_time integer not null check (alert_time >= 0),
  created_at timestamptz default now(),
  updated_at timestamptz default now(),
  deleted_at timestamptz
);
create index event_alerts_event_idx on public.event_alerts (event_id);

-- One rule per event in practice; `event_id` is deliberately not unique, so the REST embed of the
-- rules stays a list as the clients read it.
create table public.event_recurrences (
  id uuid primary key default gen_random_uuid(),
  event_id uuid not null references public.events (id) on delete cascade,
  recurrence_type text not null check (recurrence_type in ('daily', 'weekly', 'monthly', 'yearly')),
  interval_count integer check (interval_count is null or interval_count >= 1),
  monthly_by_day boolean,
  yearly_month integer check (yearly_month is null or yearly_month between 1 and 12),
  yearly_day integer check (yearly_day is null or yearly_day between 1 and 31),
  -- The last day on which the rule repeats (that local day included); null: no end.
  recurrence_end_date timestamptz,
  -- Weekdays of a weekly rule, 0 Sunday .. 6 Saturday, in the order chosen.
  weekly_days integer[],
  -- 1..5, or -1 for the last such weekday of the month.
  monthly_week_number integer check (monthly_week_number is null or monthly_week_number in (-1, 1, 2, 3, 4, 5)),
  monthly_weekday integer check (monthly_weekday is null or monthly_weekday between 0 and 6)
);
create index event_recurrences_event_idx on public.event_recurrences (event_id);
alter table public.event_recurrences
  add constraint event_recurrences_end_in_range
    check (recurrence_end_date is null
           or (recurrence_end_date >= '1900-01-01T00:00:00Z' and recurrence_end_date < '2200-01-01T00:00:00Z')),
  add constraint event_recurrences_interval_bounded check (interval_count is null or interval_count <= 1000),
  -- Seven weekdays are all a week has: a longer list only makes every member's expansion slower.
  add constraint event_recurrences_weekly_days_bounded
    check (weekly_days is null or (cardinality(weekly_days) <= 7 and weekly_days <@ array[0, 1, 2, 3, 4, 5, 6]));

-- Occurrences taken out of a series ("only this event"): the occurrence's start instant.
create table public.event_exceptions (
  id uuid primary key default gen_random_uuid(),
  event_id uuid not null references public.events (id) on delete cascade,
  exception_datetime timestamptz not null,
  created_at timestamptz not null default now()
);
create index event_exceptions_event_idx on public.event_exceptions (event_id, exception_datetime);
alter table public.event_exceptions
  add constraint event_exceptions_in_range
    check (exception_datetime >= '1900-01-01T00:00:00Z' and exception_datetime < '2200-01-01T00:00:00Z');

-- Notes linked to an event. The notes themselves belong to the notes feature; the link is read only
-- when that table is there (see private.events_notes_json); the notes feature adds the foreign key.
create table public.event_notes (
  event_id uuid not null references public.events (id) on delete cascade,
  note_id uuid not null,
  primary key (event_id, note_id)
);

create table public.event_colors (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  color text not null,
  label text,
  baby_label_type text,
  sort_order integer not null default 0,
  created_at timestamptz,
  updated_at timestamptz,
  deleted_at timestamptz
);
create index event_colors_group_idx on public.event_colors (group_id, sort_order) where deleted_at is null;

-- Public holidays of 24 countries; not tied to a group.
create table public.holidays (
  id text primary key,
  title text not null,
  description text,
  start_date date not null,
  end_date date not null,
  is_all_day boolean default true,
  language text not null,
  country text not null check (country ~ '^[A-Z]{2}$')
);
create index holidays_country_date_idx on public.holidays (country, start_date);

-- The caller's own live member row in a group, if any.
create or replace function private.own_member_in(target_group uuid) returns uuid
language sql stable security definer set search_path = ''
as $$
  select u.id from public.users u join public.groups g on g.id = u.group_id and g.deleted_at is null
  where u.group_id = target_group and u.user_id = auth.uid() and u.deleted_at is null
  order by u.created_at limit 1
$$;
grant execute on function private.own_member_in(uuid) to authenticated, service_role;

-- True when `member` may see the event: it is not private, or the member created or joined it.
create or replace function private.event_visible_to(target_event uuid, member uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.events e
    where e.id = target_event
      and (not e.is_private or e.created_user_id = member
           or exists (select 1 from public.event_users eu where eu.event_id = e.id and eu.user_id = member)))
$$;
grant execute on function private.event_visible_to(uuid, uuid) to authenticated, service_role;

-- True when the caller is a member of the event's group and may see the event.
create or replace function private.can_see_event(target_event uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.events e
    where e.id = target_event and private.is_group_member(e.group_id)
      and private.event_visible_to(e.id, private.own_member_in(e.group_id)))
$$;
grant execute on function private.can_see_event(uuid) to authenticated, service_role;

-- A member written into an event's member list must live in the event's own group.
create or replace function private.is_member_of_event_group(member uuid, target_event uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.events e join public.users u on u.group_id = e.group_id
    where e.id = target_event and u.id = member and u.deleted_at is null)
$$;
grant execute on function private.is_member_of_event_group(uuid, uuid) to authenticated, service_role;

create policy events_read on public.events for select to authenticated
  using (private.is_group_member(group_id)
         and (not is_private or private.event_visible_to(id, private.own_member_in(group_id))));
create policy events_insert on public.events for insert to authenticated
  with check (private.is_group_member(group_id) and private.is_own_member(created_user_id, group_id));
create policy events_update on public.events for update to authenticated
  using (private.is_group_member(group_id)
         and (not is_private or private.event_visible_to(id, private.own_member_in(group_id))))
  with check (private.is_group_member(group_id));
create policy events_delete on public.events for delete to authenticated
  using (private.can_see_event(id));
-- The creator stays who it was (or becomes the caller); the group does not change.
create trigger events_member_ids before update on public.events
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'created_user_id');
create trigger events_household_guard before update on public.events
  for each row execute function private.row_keeps_group('group_id');

create policy event_users_read on public.event_users for select to authenticated
  using (private.can_see_event(event_id));
create policy event_users_insert on public.event_users for insert to authenticated
  with check (private.can_see_event(event_id) and private.is_member_of_event_group(user_id, event_id));
create policy event_users_delete on public.event_users for delete to authenticated
  using (private.can_see_event(event_id));

create policy event_alerts_all on public.event_alerts for all to authenticated
  using (private.can_see_event(event_id)) with check (private.can_see_event(event_id));
create policy event_recurrences_all on public.event_recurrences for all to authenticated
  using (private.can_see_event(event_id)) with check (private.can_see_event(event_id));
create policy event_exceptions_read on public.event_exceptions for select to authenticated
  using (private.can_see_event(event_id));
create policy event_exceptions_insert on public.event_exceptions for insert to authenticated
  with check (private.can_see_event(event_id));
create policy event_notes_all on public.event_notes for all to authenticated
  using (private.can_see_event(event_id)) with check (private.can_see_event(event_id));

-- What one household's calendar may hold. Every member's month read expands and sends these rows,
-- so no member may make it slow for all, nor take the places of the others: an event keeps at most
-- 10 alerts (the alert picker offers 7 offsets); each member (the event's author) at most 30 live
-- repeating events and at most 20 live events starting on one day of the household (Asia/Tokyo,
-- the day the views show), the household as a whole at most 100 and 60: two members who fill
-- their shares make a calendar whose month both range functions answer within a second, the
-- events' own texts at their bounds included (devbackend/README.md has the figures). A private
-- event counts for its author only, so events the others can neither see nor delete never take their places. Each
-- check locks the event's (or household's) row first, so two writers at once cannot both take the
-- last place. Refusals are client errors (23514, answered 400) with a message that says which
-- bound was met.
create or replace function private.event_alerts_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  if new.deleted_at is not null then
    return new;
  end if;
  perform 1 from public.events e where e.id = new.event_id for no key update;
  if (select count(*) from public.event_alerts a
      where a.event_id = new.event_id and a.deleted_at is null and a.id <> new.id) >= 10 then
    raise exception 'an event holds at most 10 alerts' using errcode = '23514';
  end if;
  return new;
end
$$;
create trigger event_alerts_bounded before insert or update of event_id, deleted_at on public.event_alerts
  for each row execute function private.event_alerts_bounded();

-- The household's day (Asia/Tokyo) an instant falls on, as the half-open range of instants.
create or replace function private.household_day_range(at_instant timestamptz, out day_start timestamptz,
                                                       out day_end timestamptz)
language sql immutable set search_path = ''
as $$
  select (at_instant at time zone 'Asia/Tokyo')::date::timestamp at time zone 'Asia/Tokyo',
         ((at_instant at time zone 'Asia/Tokyo')::date + 1)::timestamp at time zone 'Asia/Tokyo'
$$;

-- Refuses a member's 31st (the household's 101st) live repeating event; `target_event` is the
-- event that becomes one, written by `author`.
create or replace function private.check_repeating_events_bound(target_group uuid, author uuid, target_event uuid)
returns void
language plpgsql security definer set search_path = ''
as $$
declare
  own integer;
  total integer;
begin
  perform 1 from public.groups g where g.id = target_group for no key update;
  select count(*) filter (where e.created_user_id = author), count(*) into own, total
  from public.events e
  where e.group_id = target_group and e.deleted_at is null and e.id <> target_event
    and exists (select 1 from public.event_recurrences r where r.event_id = e.id);
  if own >= 30 then
    raise exception 'a member holds at most 30 repeating events' using errcode = '23514';
  end if;
  if total >= 100 then
    raise exception 'a household holds at most 100 repeating events' using errcode = '23514';
  end if;
end
$$;

create or replace function private.events_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
declare
  day record := private.household_day_range(new.start_datetime);
  own integer;
  total integer;
begin
  if new.deleted_at is not null then
    return new;
  end if;
  if tg_op = 'UPDATE' and old.deleted_at is null and old.group_id = new.group_id
     and old.created_user_id = new.created_user_id
     and old.start_datetime >= day.day_start and old.start_datetime < day.day_end then
    return new;
  end if;
  perform 1 from public.groups g where g.id = new.group_id for no key update;
  select count(*) filter (where e.created_user_id = new.created_user_id), count(*) into own, total
  from public.events e
  where e.group_id = new.group_id and e.deleted_at is null and e.id <> new.id
    and e.start_datetime >= day.day_start and e.start_datetime < day.day_end;
  if own >= 20 then
    raise exception 'a member holds at most 20 events starting on one day' using errcode = '23514';
  end if;
  if total >= 60 then
    raise exception 'a household holds at most 60 events starting on one day' using errcode = '23514';
  end if;
  -- An event brought back from deletion (or given to another author) with its rule counts as a
  -- repeating event again.
  if tg_op = 'UPDATE' and (old.deleted_at is not null or old.created_user_id <> new.created_user_id)
     and exists (select 1 from public.event_recurrences r where r.event_id = new.id) then
    perform private.check_repeating_events_bound(new.group_id, new.created_user_id, new.id);
  end if;
  return new;
end
$$;
create trigger events_bounded
  before insert or update of start_datetime, deleted_at, group_id, created_user_id on public.events
  for each row execute function private.events_bounded();

create or replace function private.event_recurrences_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
declare
  target record;
begin
  select e.group_id, e.created_user_id into target
  from public.events e where e.id = new.event_id and e.deleted_at is null;
  if target.group_id is not null
     and not exists (select 1 from public.event_recurrences r where r.event_id = new.event_id and r.id <> new.id) then
    perform private.check_repeating_events_bound(target.group_id, target.created_user_id, new.event_id);
  end if;
  return new;
end
$$;
create trigger event_recurrences_bounded before insert or update of event_id on public.event_recurrences
  for each row execute function private.event_recurrences_bounded();

-- An event links at most 10 notes: each occurrence of the event in a range read lists them.
create or replace function private.event_notes_bounded() returns trigger
language plpgsql security definer set search_path = ''
as $$
begin
  perform 1 from public.events e where e.id = new.event_id for no key update;
  if (select count(*) from public.event_notes n
      where n.event_id = new.event_id and n.note_id <> new.note_id) >= 10 then
    raise exception 'an event links at most 10 notes' using errcode = '23514';
  end if;
  return new;
end
$$;
create trigger event_notes_bounded before insert or update of event_id on public.event_notes
  for each row execute function private.event_notes_bounded();

create policy event_colors_all on public.event_colors for all to authenticated
  using (private.is_group_member(group_id)) with check (private.is_group_member(group_id));

create policy holidays_read on public.holidays for select to authenticated using (true);
revoke insert, update, delete on public.holidays from authenticated;

-- The live notes linked to each of the events that the caller may read, one JSON array of note
-- rows per event that has any, without their content: the calendar shows a linked note's title and
-- opens it by its id, while a note's text may hold megabytes that every occurrence of the event
-- would repeat. The note's own household and privacy rule apply as on the notes table (a definer
-- function skips its policies). The service role, which has no member row, gets every linked note
-- of the event's household. The notes table belongs to the notes feature: without it there are no
-- lists. One statement for all the events, and each linked note is checked and shaped once: a busy
-- month links the same few notes to a thousand events, and a statement and a check per event cost
-- seconds.
create or replace function private.events_notes_json(event_ids uuid[])
returns table (event_id uuid, list json)
language plpgsql stable security definer set search_path = ''
as $$
begin
  if to_regclass('public.notes') is null then
    return;
  end if;
  -- The columns are named one by one: a whole row would read the stored text too.
  return query execute
    'with links as (
       select en.event_id, en.note_id
       from public.event_notes en
       join public.events e on e.id = en.event_id
       join public.notes n on n.id = en.note_id and n.group_id = e.group_id
       where en.event_id = any ($1)
     ),
     shown as (
       select n.id, n.title, json_build_object(
                ''id'', n.id, ''title'', n.title, ''folder_id'', n.folder_id, ''group_id'', n.group_id,
                ''created_at'', n.created_at, ''updated_at'', n.updated_at, ''created_user_id'', n.created_user_id,
                ''updated_user_id'', n.updated_user_id, ''is_private'', n.is_private) as body
       from public.notes n
       where n.id in (select l.note_id from links l)
         and ($2 or private.can_see_note(n.group_id, n.created_user_id, n.is_private))
     )
     select l.event_id, json_agg(s.body order by s.title, s.id)
     from links l join shown s on s.id = l.note_id
     group by l.event_id'
    using event_ids, auth.role() = 'service_role';
end
$$;
grant execute on function private.events_notes_json(uuid[]) to authenticated, service_role;

-- An event's parts in the shape the clients read, each text and list already written out as JSON
-- (`private.event_parts_of`), put together by `private.event_object` at the times of one
-- occurrence. A range read writes each event's texts once and copies them into every occurrence:
-- writing them out again per occurrence (escaping each character) took seconds for a month whose
-- texts are at their bounds.
create type private.event_parts as (
  id uuid,
  title json,
  description json,
  start_datetime timestamptz,
  end_datetime timestamptz,
  all_day boolean,
  color json,
  created_at timestamptz,
  updated_at timestamptz,
  deleted_at timestamptz,
  group_id uuid,
  created_user_id uuid,
  is_private boolean,
  event_alerts json,
  -- "joined_users" (the members' rows) or "joined_user_ids" (their ids in the same order).
  members_key text,
  members json,
  notes json,
  is_recurring_event boolean,
  recurrence_info json,
  location json,
  external_event_id json,
  external_calendar_id json
);

-- The parts of the events, built in one pass per kind of detail: the alerts, members, rules and
-- notes of all the events are read and grouped once, not looked up event by event. A range read
-- of a busy month shapes a thousand events; one by one that costs most of a second. The ids are
-- joined as a set: a filter `= any (event_ids)` compares every row of a child table with every id
-- in turn, which for a busy month's ten thousand ids cost seconds. Without `with_members` the
-- members' rows are left out for a caller that lists them apart: "joined_user_ids" (their ids, in
-- the order "joined_users" lists them) takes the place of "joined_users".
create or replace function private.event_parts_of(event_ids uuid[], with_members boolean default true)
returns setof private.event_parts
language sql stable set search_path = ''
as $$
  with ids as (
    select distinct x.id from unnest(event_ids) as x(id) where x.id is not null
  ),
  alerts as (
    select a.event_id, json_agg(json_build_object(
             'id', a.id, 'event_id', a.event_id, 'alert_time', a.alert_time, 'created_at', a.created_at,
             'updated_at', a.updated_at, 'deleted_at', a.deleted_at) order by a.alert_time, a.id) as list
    from ids join public.event_alerts a on a.event_id = ids.id
    where a.deleted_at is null
    group by a.event_id
  ),
  members as (
    select eu.event_id, json_agg(to_jsonb(u) || jsonb_build_object('avatar', to_jsonb(av))
                                 order by u.created_at, u.id) as list
    from ids
    join public.event_users eu on eu.event_id = ids.id
    join public.users u on u.id = eu.user_id
    left join public.avatars av on av.id = u.avatar_id
    where with_members
    group by eu.event_id
  ),
  -- Without the members' rows: only their ids, in the same order.
  member_ids as (
    select eu.event_id, json_agg(u.id order by u.created_at, u.id) as list
    from ids
    join public.event_users eu on eu.event_id = ids.id
    join public.users u on u.id = eu.user_id
    where not with_members
    group by eu.event_id
  ),
  rules as (
    select distinct on (r.event_id) r.*
    from ids join public.event_recurrences r on r.event_id = ids.id
    order by r.event_id, r.id
  ),
  linked as (
    select n.event_id, n.list from private.events_notes_json(event_ids) n
  )
  select e.id, to_json(e.title), to_json(e.description), e.start_datetime, e.end_datetime, e.all_day,
         to_json(e.color), e.created_at, e.updated_at, e.deleted_at, e.group_id, e.created_user_id, e.is_private,
         coalesce(al.list, '[]'::json),
         case when with_members then 'joined_users' else 'joined_user_ids' end,
         coalesce(case when with_members then m.list else mi.list end, '[]'::json),
         coalesce(l.list, '[]'::json),
         r.event_id is not null,
         case when r.event_id is not null then json_build_object(
           'event_id', r.event_id,
           'recurrence_type', r.recurrence_type,
           'interval_count', r.interval_count,
           'monthly_by_day', coalesce(r.monthly_by_day, false),
           'yearly_month', r.yearly_month,
           'yearly_day', r.yearly_day,
           'recurrence_end_date', r.recurrence_end_date,
           'weekly_days', to_json(r.weekly_days),
           'monthly_week_number', r.monthly_week_number,
           'monthly_weekday', r.monthly_weekday) end,
         to_json(e.location), to_json(e.external_event_id), to_json(e.external_calendar_id)
  from ids
  join public.events e on e.id = ids.id
  left join alerts al on al.event_id = e.id
  left join members m on m.event_id = e.id
  left join member_ids mi on mi.event_id = e.id
  left join rules r on r.event_id = e.id
  left join linked l on l.event_id = e.id
$$;
grant execute on function private.event_parts_of(uuid[], boolean) to authenticated, service_role;

-- One event (or one occurrence: `occ_start`/`occ_end`) in the shape the clients read. The parts'
-- JSON values are copied in as they are. One expression without settings, so the planner inlines
-- it into the reads (it names only built-in functions).
create or replace function private.event_object(p private.event_parts, occ_start timestamptz, occ_end timestamptz)
returns json
language sql stable
as $$
  select json_build_object(
    'id', p.id,
    'title', p.title,
    'description', p.description,
    'start_datetime', occ_start,
    'end_datetime', occ_end,
    'all_day', p.all_day,
    'color', p.color,
    'created_at', p.created_at,
    'updated_at', p.updated_at,
    'deleted_at', p.deleted_at,
    'group_id', p.group_id,
    'created_user_id', p.created_user_id,
    'is_private', p.is_private,
    'event_alerts', p.event_alerts,
    p.members_key, p.members,
    'notes', p.notes,
    'is_recurring_event', p.is_recurring_event,
    'recurrence_info', p.recurrence_info,
    'location', p.location,
    'is_holiday', false,
    'is_original_occurrence', occ_start = p.start_datetime,
    'external_event_id', p.external_event_id,
    'external_calendar_id', p.external_calendar_id)
$$;
grant execute on function private.event_object(private.event_parts, timestamptz, timestamptz)
  to authenticated, service_role;

-- An event's object as private.event_object writes it, as text around the three values that differ
-- between its occurrences: `head` up to the start's value, `middle` from after the end's value up
-- to whether the occurrence is the stored one, `tail` after that. A range read writes each event's
-- parts once and each occurrence as head, start, end, middle, flag and tail: building every
-- occurrence's object key by key took most of a busy month's read.
create or replace function private.event_object_texts(p private.event_parts)
returns table (id uuid, start_datetime timestamptz, head text, middle text, tail text)
language sql stable
as $$
  select p.id, p.start_datetime,
    '{"id" : ' || coalesce(to_json(p.id)::text, 'null')
      || ', "title" : ' || coalesce(p.title::text, 'null')
      || ', "description" : ' || coalesce(p.description::text, 'null')
      || ', "start_datetime" : ',
    ', "all_day" : ' || coalesce(to_json(p.all_day)::text, 'null')
      || ', "color" : ' || coalesce(p.color::text, 'null')
      || ', "created_at" : ' || coalesce(to_json(p.created_at)::text, 'null')
      || ', "updated_at" : ' || coalesce(to_json(p.updated_at)::text, 'null')
      || ', "deleted_at" : ' || coalesce(to_json(p.deleted_at)::text, 'null')
      || ', "group_id" : ' || coalesce(to_json(p.group_id)::text, 'null')
      || ', "created_user_id" : ' || coalesce(to_json(p.created_user_id)::text, 'null')
      || ', "is_private" : ' || coalesce(to_json(p.is_private)::text, 'null')
      || ', "event_alerts" : ' || coalesce(p.event_alerts::text, 'null')
      || ', ' || to_json(p.members_key)::text || ' : ' || coalesce(p.members::text, 'null')
      || ', "notes" : ' || coalesce(p.notes::text, 'null')
      || ', "is_recurring_event" : ' || coalesce(to_json(p.is_recurring_event)::text, 'null')
      || ', "recurrence_info" : ' || coalesce(p.recurrence_info::text, 'null')
      || ', "location" : ' || coalesce(p.location::text, 'null')
      || ', "is_holiday" : false, "is_original_occurrence" : ',
    ', "external_event_id" : ' || coalesce(p.external_event_id::text, 'null')
      || ', "external_calendar_id" : ' || coalesce(p.external_calendar_id::text, 'null') || '}'
$$;
grant execute on function private.event_object_texts(private.event_parts) to authenticated, service_role;

-- One event (or one occurrence) in the shape the clients read.
create or replace function private.event_json(e public.events, occ_start timestamptz, occ_end timestamptz)
returns json
language sql stable set search_path = ''
as $$
  select private.event_object(p, occ_start, occ_end) from private.event_parts_of(array[e.id]) p
$$;
grant execute on function private.event_json(public.events, timestamptz, timestamptz) to authenticated, service_role;


-- True when the local day `d` is a day on which the rule repeats an event that starts on local day
-- `s` (the rule's end and the skipped occurrences are checked by the caller).
-- Kept to one expression without settings, so the planner inlines it into the expansion.
create or replace function private.rule_hits(r public.event_recurrences, s date, d date) returns boolean
language sql immutable
as $$
  select d >= s and case r.recurrence_type
    when 'daily' then (d - s) % greatest(coalesce(r.interval_count, 1), 1) = 0
    when 'weekly' then
      -- Weeks counted from the Sunday that starts the first occurrence's week.
      ((d - (s - extract(dow from s)::integer)) / 7) % greatest(coalesce(r.interval_count, 1), 1) = 0
      and extract(dow from d)::integer = any (
            case when coalesce(cardinality(r.weekly_days), 0) = 0
                 then array[extract(dow from s)::integer] else r.weekly_days end)
    when 'monthly' then
      ((extract(year from d)::integer - extract(year from s)::integer) * 12
        + extract(month from d)::integer - extract(month from s)::integer)
        % greatest(coalesce(r.interval_count, 1), 1) = 0
      and case when coalesce(r.monthly_by_day, false) and r.monthly_week_number is not null
                    and r.monthly_weekday is not null then
                 extract(dow from d)::integer = r.monthly_weekday
                 and case when r.monthly_week_number = -1
                          then extract(month from d + 7) <> extract(month from d)
                          else (extract(day from d)::integer - 1) / 7 + 1 = r.monthly_week_number end
               else extract(day from d) = extract(day from s) end
    when 'yearly' then
      (extract(year from d)::integer - extract(year from s)::integer)
        % greatest(coalesce(r.interval_count, 1), 1) = 0
      and extract(month from d)::integer = coalesce(r.yearly_month, extract(month from s)::integer)
      and extract(day from d)::integer = coalesce(r.yearly_day, extract(day from s)::integer)
    else false end
$$;

-- The local days from `lo` to `hi` (both within the rule's reach, `lo` not before the first day `s`)
-- that may hold an occurrence: in each repeat period (days, weeks, months or years counted from the
-- first occurrence's) that falls in the window and is a multiple of the interval, only the days the
-- rule can name there: the week's chosen weekdays, the month's date or its days of the chosen
-- weekday, the year's date. The first such period is computed, not walked to, so the cost is that of
-- the window whatever the event's age, and a busy month expands a few candidates per occurrence
-- instead of every day of every period; private.rule_hits then picks the days the rule really
-- repeats on.
create or replace function private.rule_candidate_days(r public.event_recurrences, s date, lo date, hi date)
returns setof date
language sql immutable
as $$
  with k as (select greatest(coalesce(r.interval_count, 1), 1) as n,
                    s - extract(dow from s)::integer as week0,
                    date_trunc('month', s)::date as month0,
                    date_trunc('year', s)::date as year0,
                    coalesce(r.monthly_by_day, false) and r.monthly_week_number is not null
                      and r.monthly_weekday is not null as by_weekday)
  select (s + i)::date
  from k cross join generate_series(((lo - s) + k.n - 1) / k.n * k.n, hi - s, k.n) i
  where r.recurrence_type = 'daily' and lo <= hi
  union all
  select (k.week0 + i * 7 + wd.d)::date
  from k cross join generate_series(((lo - k.week0) / 7 + k.n - 1) / k.n * k.n, (hi - k.week0) / 7, k.n) i
         cross join (select distinct x as d
                     from unnest(case when coalesce(cardinality(r.weekly_days), 0) = 0
                                      then array[extract(dow from s)::integer] else r.weekly_days end) x
                     where x between 0 and 6) wd
  where r.recurrence_type = 'weekly' and lo <= hi
  union all
  select (m.first + d)::date
  from k cross join lateral generate_series(
         ((((extract(year from lo) - extract(year from s)) * 12
            + extract(month from lo) - extract(month from s))::integer) + k.n - 1) / k.n * k.n,
         ((extract(year from hi) - extract(year from s)) * 12 + extract(month from hi) - extract(month from s))::integer,
         k.n) i
       cross join lateral (select (k.month0 + make_interval(months => i))::date as first) m
       cross join lateral (
         -- The month's date, or each of its days on the chosen weekday.
         select extract(day from s)::integer - 1 as d where not k.by_weekday
         union all
         select (r.monthly_weekday - extract(dow from m.first)::integer + 7) % 7 + w * 7
         from generate_series(0, 4) w where k.by_weekday
       ) d
  where r.recurrence_type = 'monthly' and lo <= hi
    and d.d between 0 and ((m.first + interval '1 month')::date - m.first) - 1
  union all
  select (m.first + d.d)::date
  from k cross join lateral generate_series(
         ((extract(year from lo) - extract(year from s))::integer + k.n - 1) / k.n * k.n,
         (extract(year from hi) - extract(year from s))::integer, k.n) i
       cross join lateral (select (k.year0 + make_interval(years => i,
                                    months => coalesce(r.yearly_month, extract(month from s)::integer) - 1))::date
                                  as first) m
       cross join lateral (select coalesce(r.yearly_day, extract(day from s)::integer) - 1 as d) d
  where r.recurrence_type = 'yearly' and lo <= hi
    and d.d between 0 and ((m.first + interval '1 month')::date - m.first) - 1
$$;

-- The member whose private events a range read lists, after the range's checks: only a member of
-- the group gets anything, and the member is the caller's own member row in the group; the member
-- id sent by the client is not trusted (the service role, which has no member row, names it).
create or replace function private.calendar_range_viewer(input_group_id uuid, input_start_date timestamptz,
                                                         input_end_date timestamptz, input_user_id uuid,
                                                         input_timezone_offset integer)
returns uuid
language plpgsql stable set search_path = ''
as $$
begin
  if auth.role() = 'service_role' then
    null;
  elsif private.is_group_member(input_group_id) then
    input_user_id := private.own_member_in(input_group_id);
  else
    raise exception 'not a member of group %', input_group_id using errcode = '42501';
  end if;
  if input_start_date is null or input_end_date is null or input_end_date < input_start_date then
    raise exception 'a range needs a start before its end' using errcode = '22023';
  end if;
  -- The views show at most six weeks; a longer or open-ended range would only let one caller hold a
  -- connection for as long as the time-out allows.
  if input_start_date < '1900-01-01T00:00:00Z' or input_end_date >= '2200-01-01T00:00:00Z' then
    raise exception 'a range lies between 1900 and 2200' using errcode = '22023';
  end if;
  if input_end_date - input_start_date > interval '100 days' then
    raise exception 'a range spans at most 100 days' using errcode = '22023';
  end if;
  if abs(coalesce(input_timezone_offset, 0)) > 14 then
    raise exception 'a time-zone offset lies between -14 and 14 hours' using errcode = '22023';
  end if;
  return input_user_id;
end
$$;
revoke execute on function private.calendar_range_viewer(uuid, timestamptz, timestamptz, uuid, integer)
  from public, anon;

-- The occurrences of the group's events in a range, for `viewer` (checked by the caller): events
-- without a rule at their stored times, repeating events expanded. Rules are applied to local days:
-- UTC plus `input_timezone_offset` hours. An occurrence keeps the stored duration and time of day,
-- stops after the rule's end day, and is left out when its start was taken out of the series; an
-- event or occurrence is listed when it overlaps the range. Private events are listed for their
-- creator and joined members only. Not ordered.
create or replace function private.calendar_occurrences(input_group_id uuid, input_start_date timestamptz,
                                                        input_end_date timestamptz, viewer uuid,
                                                        input_timezone_offset integer)
returns table (id uuid, occ_start timestamptz, occ_end timestamptz)
language plpgsql stable set search_path = '' set jit = off
as $$
#variable_conflict use_column
declare
  off interval := make_interval(hours => coalesce(input_timezone_offset, 0));
  range_first date := ((input_start_date at time zone 'UTC') + off)::date;
  range_last date := ((input_end_date at time zone 'UTC') + off)::date;
begin
  return query
  -- Only the columns the expansion needs: a busy household's events pass through here. The events
  -- without a rule are read through the group's start index from the earliest start that can still
  -- reach the range (an event ends at most 366 days after its start: events_end_after_start); the
  -- repeating ones from their rules. Neither reads nor sorts every event the household ever had.
  with first_rules as (
    select distinct on (r.event_id) r.event_id, r.id
    from public.event_recurrences r
    join public.events e on e.id = r.event_id
    where e.group_id = input_group_id and e.deleted_at is null
      and (not e.is_private or e.created_user_id = viewer
           or exists (select 1 from public.event_users eu where eu.event_id = e.id and eu.user_id = viewer))
    order by r.event_id, r.id
  )
  -- Events without a rule: the stored times.
  select e.id, e.start_datetime, e.end_datetime
  from public.events e
  where e.group_id = input_group_id and e.deleted_at is null
    and e.start_datetime <= input_end_date
    and e.start_datetime >= input_start_date - interval '366 days'
    and coalesce(e.end_datetime, e.start_datetime) >= input_start_date
    and not exists (select 1 from public.event_recurrences r where r.event_id = e.id)
    and (not e.is_private or e.created_user_id = viewer
         or exists (select 1 from public.event_users eu where eu.event_id = e.id and eu.user_id = viewer))
  union all
  -- Repeating events: every local day from (range start - duration) to the range's last day.
  select v.id, o.occ_start, o.occ_start + (v.end_datetime - v.start_datetime)
  from first_rules f
  join public.events v on v.id = f.event_id
  join public.event_recurrences r on r.id = f.id
  cross join lateral (
    select ((v.start_datetime at time zone 'UTC') + off) as local_start,
           coalesce(v.end_datetime - v.start_datetime, interval '0') as duration
  ) l
  cross join lateral (
    select greatest(l.local_start::date,
                    range_first - (ceil(extract(epoch from l.duration) / 86400)::integer + 1)) as lo,
           least(range_last, coalesce(((r.recurrence_end_date at time zone 'UTC') + off)::date, range_last)) as hi
  ) w
  cross join lateral private.rule_candidate_days(r, l.local_start::date, w.lo, w.hi) as day(d)
  cross join lateral (
    select ((day.d + (l.local_start - date_trunc('day', l.local_start))) - off) at time zone 'UTC'
             as occ_start
  ) o
  where day.d between w.lo and w.hi
    and private.rule_hits(r, l.local_start::date, day.d)
    and o.occ_start <= input_end_date
    and o.occ_start + l.duration >= input_start_date
    and not exists (select 1 from public.event_exceptions x
                    where x.event_id = v.id and x.exception_datetime = o.occ_start);
end
$$;
revoke execute on function private.calendar_occurrences(uuid, timestamptz, timestamptz, uuid, integer)
  from public, anon;

-- The group's events in a range, repeating events expanded into their occurrences (see
-- private.calendar_occurrences), as a JSON array ordered by start: each occurrence a whole event
-- object with its members, alerts, rule and notes.
create or replace function public.get_recurring_events_v5(input_group_id uuid, input_start_date timestamptz,
                                                          input_end_date timestamptz, input_user_id uuid,
                                                          input_timezone_offset integer)
returns json
-- The planner's row estimates for the day series are far too high and would start JIT compilation,
-- which costs more than a second and saves nothing at these sizes. The occurrences' objects are put
-- in order in memory: a full calendar's month is tens of megabytes, which the default of a few
-- would sort through temporary files.
language plpgsql stable security definer set search_path = '' set jit = off set work_mem = '256MB'
as $$
declare
  viewer uuid := private.calendar_range_viewer(input_group_id, input_start_date, input_end_date, input_user_id,
                                               input_timezone_offset);
  result json;
begin
  with occurrences as materialized (
    select o.id, o.occ_start, o.occ_end
    from private.calendar_occurrences(input_group_id, input_start_date, input_end_date, viewer,
                                      input_timezone_offset) o
  )
  -- Each event's texts and lists are written out once, around the values its occurrences do not
  -- share (see private.event_object_texts), then each occurrence's object is put together from
  -- them; the array is the same text as private.event_object's objects aggregated.
  , shaped as materialized (
    select t.*
    from private.event_parts_of(array(select distinct o.id from occurrences o)) p
    cross join lateral private.event_object_texts(p) t
  )
  select coalesce(('[' || string_agg(
                     s.head || coalesce(to_json(o.occ_start)::text, 'null')
                       || ', "end_datetime" : ' || coalesce(to_json(o.occ_end)::text, 'null')
                       || s.middle || coalesce((o.occ_start = s.start_datetime)::text, 'null') || s.tail,
                     ', ' order by o.occ_start, o.id) || ']')::json,
                  '[]'::json)
    into result
  from occurrences o join shaped s on s.id = o.id;
  return result;
end
$$;
revoke execute on function public.get_recurring_events_v5(uuid, timestamptz, timestamptz, uuid, integer)
  from public, anon;
grant execute on function public.get_recurring_events_v5(uuid, timestamptz, timestamptz, uuid, integer)
  to authenticated, service_role;

-- One event with its members, alerts, rule and notes; a repeating event's start and end are moved
-- to its occurrence on the local day of `input_selected_date` (local: UTC plus `input_utc_offset`).
-- Null when the event is gone or deleted, or when the caller may not see it.
create or replace function public.get_event_by_id_v6(input_event_id uuid, input_selected_date timestamptz,
                                                     input_utc_offset interval)
returns json
language plpgsql stable security definer set search_path = ''
as $$
declare
  e public.events;
  off interval := coalesce(input_utc_offset, interval '0');
  local_start timestamp;
  occ_start timestamptz;
begin
  select * into e from public.events where id = input_event_id and deleted_at is null;
  if not found then
    return null;
  end if;
  if auth.role() is distinct from 'service_role' then
    if not private.is_group_member(e.group_id)
       or not private.event_visible_to(e.id, private.own_member_in(e.group_id)) then
      return null;
    end if;
  end if;
  occ_start := e.start_datetime;
  if input_selected_date is not null
     and exists (select 1 from public.event_recurrences r where r.event_id = e.id) then
    local_start := (e.start_datetime at time zone 'UTC') + off;
    occ_start := ((((input_selected_date at time zone 'UTC') + off)::date
                   + (local_start - date_trunc('day', local_start))) - off) at time zone 'UTC';
  end if;
  return private.event_json(e, occ_start, occ_start + (e.end_datetime - e.start_datetime));
end
$$;
revoke execute on function public.get_event_by_id_v6(uuid, timestamptz, interval) from public, anon;
grant execute on function public.get_event_by_id_v6(uuid, timestamptz, interval) to authenticated, service_role;
