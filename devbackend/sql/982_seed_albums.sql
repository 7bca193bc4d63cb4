-- Demo album of the Sato family: three albums (the first with a child album), 60 pictures and two
-- short videos, all stored in the media worker's "albums" bucket under <group>/<album>/<image id>.
-- The files themselves are drawn by devbackend/public/generate_album_media.py when the stand-in
-- starts; the rows below name their keys. The Green house gets one album with one picture, to
-- check that households stay apart.

insert into public.albums (id, group_id, parent_album_id, title, description, sort_order, is_favorite,
                           created_by_user_id, created_at, updated_at) values
  ('82000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', null, 'Summer trip',
   'Two weeks by the sea', 0, true, '20000000-0000-4000-8000-000000000001',
   '2024-06-01T08:00:00Z', '2024-06-01T08:00:00Z'),
  ('82000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', null, 'Birthdays', null, 0,
   false, '20000000-0000-4000-8000-000000000002', '2024-05-01T08:00:00Z', '2024-05-01T08:00:00Z'),
  ('82000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', null, 'Garden', 'Spring planting',
   1, false, '20000000-0000-4000-8000-000000000001', '2024-04-01T08:00:00Z', '2024-04-01T08:00:00Z'),
  ('82000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001',
   '82000000-0000-4000-8000-000000000001', 'Beach day', null, 0, false, '20000000-0000-4000-8000-000000000001',
   '2024-06-03T08:00:00Z', '2024-06-03T08:00:00Z'),
  ('82000000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002', null, 'Our garden', null, 0,
   false, '20000000-0000-4000-8000-000000000011', '2024-04-02T08:00:00Z', '2024-04-02T08:00:00Z');

-- Which album each demo medium belongs to: 1–30 the summer trip, 31–40 its beach day, 41–55
-- the birthdays, 56–60 the garden, 61–62 the summer trip's videos, 71 the Green house's picture.
create temporary table demo_album_media (n integer, album uuid, grp uuid, member uuid, mime text);
insert into demo_album_media
select n,
       case when n <= 30 or n in (61, 62) then '82000000-0000-4000-8000-000000000001'::uuid
            when n <= 40 then '82000000-0000-4000-8000-000000000004'::uuid
            when n <= 55 then '82000000-0000-4000-8000-000000000002'::uuid
            else '82000000-0000-4000-8000-000000000003'::uuid end,
       '10000000-0000-4000-8000-000000000001'::uuid,
       case when n % 2 = 0 then '20000000-0000-4000-8000-000000000002'::uuid
            else '20000000-0000-4000-8000-000000000001'::uuid end,
       case when n > 60 then 'video/x-msvideo' else 'image/png' end
from generate_series(1, 62) n;
insert into demo_album_media values
  (71, '82000000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002',
   '20000000-0000-4000-8000-000000000011', 'image/png');

insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, created_at,
                               updated_at, storage_provider, mime_type, r2_object_key)
select format('83000000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, grp,
       format('%s/%s/83000000-0000-4000-8000-%s', grp, album, lpad(n::text, 12, '0')),
       null, split_part(mime, '/', 2),
       timestamptz '2024-06-01T09:00:00Z' + n * interval '10 minutes', member,
       timestamptz '2024-06-01T09:00:00Z' + n * interval '10 minutes',
       timestamptz '2024-06-01T09:00:00Z' + n * interval '10 minutes',
       'cloudflare_r2', mime,
       format('%s/%s/83000000-0000-4000-8000-%s', grp, album, lpad(n::text, 12, '0'))
from demo_album_media;

-- Pictures 21 and 22 share one instant: pages are cut by (created_at, id), not by time alone.
insert into public.album_images (id, album_id, image_id, group_id, added_by_user_id, created_at, updated_at)
select format('84000000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, album,
       format('83000000-0000-4000-8000-%s', lpad(n::text, 12, '0'))::uuid, grp, member,
       timestamptz '2024-06-01T09:00:00Z' + (case when n = 22 then 21 else n end) * interval '10 minutes',
       timestamptz '2024-06-01T09:00:00Z' + (case when n = 22 then 21 else n end) * interval '10 minutes'
from demo_album_media;

insert into storage.objects (service, bucket_id, name, content_type)
select 'media', 'albums', format('%s/%s/83000000-0000-4000-8000-%s', grp, album, lpad(n::text, 12, '0')), mime
from demo_album_media;
drop table demo_album_media;
