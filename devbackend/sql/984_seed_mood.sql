-- Demo mood journal of the Sato family: the last 30 days of moods for Alice, Bob, Hana and Pochi
-- (ids 84100000-…-0000000MDDDD: member M, D days ago), some days skipped, with diaries, comments
-- (84200000-…), Alice's bookmark (84300000-…) and six pictures (stored images 84800000-…, drawn into
-- the storage bucket by devbackend/public/generate_mood_pictures.py at start). Bob's mood of two
-- days ago is private: only Bob sees it. Alice has no mood today, so recording one shows clearly.

create temporary table demo_mood_members (m integer, member uuid);
insert into demo_mood_members values
  (1, '20000000-0000-4000-8000-000000000001'), (2, '20000000-0000-4000-8000-000000000002'),
  (3, '20000000-0000-4000-8000-000000000003'), (4, '20000000-0000-4000-8000-000000000004');

insert into public.daily_moods (id, user_id, group_id, mood_type, diary_text, is_private, recorded_at, created_at,
                                updated_at)
select format('84100000-0000-4000-8000-%s', lpad((m * 1000 + d)::text, 12, '0'))::uuid, member,
       '10000000-0000-4000-8000-000000000001',
       ((d * 7 + m * 3) % 5) - 2,
       case (d + m) % 6
         when 0 then 'Long walk along the river after work.'
         when 1 then 'Busy day, but dinner together made up for it.'
         when 2 then null
         when 3 then 'Slept badly. Hoping tomorrow is calmer.'
         when 4 then 'Finished the puzzle with everyone! 🧩'
         else '' end,
       m = 2 and d = 2,
       (date_trunc('day', private.household_now()) - d * interval '1 day' + (7 + m * 2 + d % 4) * interval '1 hour'
         + (d * 7 % 60) * interval '1 minute') at time zone 'Asia/Tokyo',
       now(), now()
from demo_mood_members, generate_series(0, 29) d
where (d + m) % 5 <> 0 and not (m = 1 and d = 0);

insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, created_at,
                               updated_at, mime_type)
select format('84800000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, '10000000-0000-4000-8000-000000000001',
       format('10000000-0000-4000-8000-000000000001/mood/84800000-0000-4000-8000-%s.png', lpad(n::text, 12, '0')),
       4096, 'png', now(), member, now(), now(), 'image/png'
from (values (1, '20000000-0000-4000-8000-000000000001'::uuid), (2, '20000000-0000-4000-8000-000000000001'),
             (3, '20000000-0000-4000-8000-000000000002'), (4, '20000000-0000-4000-8000-000000000003'),
             (5, '20000000-0000-4000-8000-000000000001'), (6, '20000000-0000-4000-8000-000000000004')) p(n, member);

insert into storage.objects (service, bucket_id, name, owner, content_type, size)
select 'storage', 'app_images', i.file_path, '00000000-0000-4000-8000-000000000001', 'image/png', i.size
from public.app_images i where i.id::text like '84800000-%'
on conflict (service, bucket_id, name) do nothing;

-- Alice 3 days ago (two pictures), Bob 6 days ago, Hana yesterday, Alice 10 days ago, Pochi 3 days ago.
insert into public.daily_mood_images (daily_mood_id, image_id, display_order)
select format('84100000-0000-4000-8000-%s', lpad(mood::text, 12, '0'))::uuid,
       format('84800000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, ord
from (values (1003, 1, 0), (1003, 2, 1), (2006, 3, 0), (3001, 4, 0), (1010, 5, 0), (4003, 6, 0)) l(mood, n, ord)
where exists (select 1 from public.daily_moods m
              where m.id = format('84100000-0000-4000-8000-%s', lpad(mood::text, 12, '0'))::uuid);

insert into public.mood_comments (id, daily_mood_id, user_id, group_id, content, created_at, updated_at)
select format('84200000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid,
       format('84100000-0000-4000-8000-%s', lpad(mood::text, 12, '0'))::uuid,
       member, '10000000-0000-4000-8000-000000000001', content,
       now() - n * interval '1 hour', now() - n * interval '1 hour'
from (values
  (1, 1003, '20000000-0000-4000-8000-000000000002'::uuid, 'Those flowers look great!'),
  (2, 1003, '20000000-0000-4000-8000-000000000003'::uuid, 'Can we go there again?'),
  (3, 1003, '20000000-0000-4000-8000-000000000001'::uuid, 'Next weekend, promise.'),
  (4, 3001, '20000000-0000-4000-8000-000000000001'::uuid, 'So proud of you.'),
  (5, 2006, '20000000-0000-4000-8000-000000000001'::uuid, 'Glad the trip went well.'),
  (6, 4003, '20000000-0000-4000-8000-000000000002'::uuid, 'Good dog.')) c(n, mood, member, content)
where exists (select 1 from public.daily_moods m
              where m.id = format('84100000-0000-4000-8000-%s', lpad(mood::text, 12, '0'))::uuid);

insert into public.mood_bookmarks (id, daily_mood_id, user_id, group_id)
values ('84300000-0000-4000-8000-000000000001', '84100000-0000-4000-8000-000000003001',
        '20000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001');

drop table demo_mood_members;
