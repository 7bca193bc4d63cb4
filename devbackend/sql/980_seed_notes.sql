-- Demo notes: four folders and 46 notes of the Sato family (45 that every member sees) (a few hand-written ones with
-- formatting, lists and pictures, the rest generated so the list pages 20/20/5), one private note
-- of Bob's, and one folder with one note of the Green house (to check that households stay apart).

insert into public.note_folders (id, name, emoji, group_id, "order", created_at, updated_at) values
  ('81000000-0000-4000-8000-000000000001', 'Recipes', '🍳', '10000000-0000-4000-8000-000000000001', 0,
   '2024-06-01T09:00:00Z', '2024-06-01T09:00:00Z'),
  ('81000000-0000-4000-8000-000000000002', 'Travel', '✈️', '10000000-0000-4000-8000-000000000001', 1,
   '2024-06-01T09:01:00Z', '2024-06-01T09:01:00Z'),
  ('81000000-0000-4000-8000-000000000003', 'School', '📚', '10000000-0000-4000-8000-000000000001', 2,
   '2024-06-01T09:02:00Z', '2024-06-01T09:02:00Z'),
  ('81000000-0000-4000-8000-000000000004', 'Home', null, '10000000-0000-4000-8000-000000000001', 3,
   '2024-06-01T09:03:00Z', '2024-06-01T09:03:00Z'),
  ('81000000-0000-4000-8000-000000000011', 'Garden', '🌱', '10000000-0000-4000-8000-000000000002', 0,
   '2024-06-02T09:00:00Z', '2024-06-02T09:00:00Z');

-- Pictures of the hand-written notes: the id is the stem of the object's file name.
insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id,
                               created_at, updated_at, mime_type) values
  ('86000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001/notes/86000000-0000-4000-8000-000000000001.png', 2048, 'note',
   '2024-06-03T10:00:00Z', '20000000-0000-4000-8000-000000000001', '2024-06-03T10:00:00Z',
   '2024-06-03T10:00:00Z', 'image/png'),
  ('86000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001/notes/86000000-0000-4000-8000-000000000002.jpg', 4096, 'note',
   '2024-06-04T10:00:00Z', '20000000-0000-4000-8000-000000000002', '2024-06-04T10:00:00Z',
   '2024-06-04T10:00:00Z', 'image/jpeg');

-- Their stored objects as the storage service lists them; the files are drawn by
-- devbackend/public/generate_demo_pictures.py when the stand-in starts.
insert into storage.objects (service, bucket_id, name, owner, content_type, size) values
  ('storage', 'app_images', '10000000-0000-4000-8000-000000000001/notes/86000000-0000-4000-8000-000000000001.png',
   '00000000-0000-4000-8000-000000000001', 'image/png', 2048),
  ('storage', 'app_images', '10000000-0000-4000-8000-000000000001/notes/86000000-0000-4000-8000-000000000002.jpg',
   '00000000-0000-4000-8000-000000000002', 'image/jpeg', 4096)
on conflict (service, bucket_id, name) do nothing;

insert into public.notes (id, title, content, folder_id, group_id, created_at, updated_at, created_user_id,
                          updated_user_id, is_private) values
  ('82000000-0000-4000-8000-000000000001', 'Curry for eight',
   '[{"insert":"Curry for eight"},{"insert":"\n","attributes":{"header":1}},{"insert":"Onions"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"Carrots"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"Roux, "},{"insert":"two boxes","attributes":{"bold":true}},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":{"image":"86000000-0000-4000-8000-000000000001"}},{"insert":"\nSimmer for "},{"insert":"30 minutes","attributes":{"italic":true}},{"insert":".\n"}]',
   '81000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   '2024-06-03T10:00:00Z', now() - interval '2 hours', '20000000-0000-4000-8000-000000000001', null, false),
  ('82000000-0000-4000-8000-000000000002', 'Kyoto trip',
   '[{"insert":"Pack"},{"insert":"\n","attributes":{"header":2}},{"insert":"Passports"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"Rail passes"},{"insert":"\n","attributes":{"list":"unchecked"}},{"insert":{"image":"86000000-0000-4000-8000-000000000002"}},{"insert":"\nTimetable: "},{"insert":"jr-odekake.net","attributes":{"link":"https://www.jr-odekake.net/"}},{"insert":"\n"}]',
   '81000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001',
   '2024-06-04T10:00:00Z', now() - interval '1 day 3 hours', '20000000-0000-4000-8000-000000000002', null, false),
  ('82000000-0000-4000-8000-000000000003', 'Parent-teacher meeting',
   '[{"insert":"Ask about the reading list and the "},{"insert":"field trip","attributes":{"underline":true}},{"insert":".\n"},{"insert":"Bring the signed form","attributes":{"strike":true}},{"insert":"\n"}]',
   '81000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001',
   '2024-06-05T10:00:00Z', now() - interval '3 days', '20000000-0000-4000-8000-000000000001', null, false),
  ('82000000-0000-4000-8000-000000000004', 'Wi-Fi password',
   'Router in the hall cupboard; the password is on its label.',
   '81000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001',
   '2024-06-06T10:00:00Z', now() - interval '10 days', '20000000-0000-4000-8000-000000000001', null, false),
  ('82000000-0000-4000-8000-000000000005', 'Birthday present ideas',
   '[{"insert":"Only for me to see.\n"}]',
   null, '10000000-0000-4000-8000-000000000001',
   '2024-06-07T10:00:00Z', now() - interval '5 hours', '20000000-0000-4000-8000-000000000002', null, true),
  ('82000000-0000-4000-8000-000000000011', 'Seeds to buy', '[{"insert":"Tomatoes, basil\n"}]',
   '81000000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002',
   '2024-06-08T10:00:00Z', '2024-06-08T10:00:00Z', '20000000-0000-4000-8000-000000000011', null, false);

insert into public.note_images (note_id, image_id, group_id, created_at) values
  ('82000000-0000-4000-8000-000000000001', '86000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001', '2024-06-03T10:00:00Z'),
  ('82000000-0000-4000-8000-000000000002', '86000000-0000-4000-8000-000000000002',
   '10000000-0000-4000-8000-000000000001', '2024-06-04T10:00:00Z');

-- Forty-one more notes, spread over the folders and none, older than the hand-written ones.
insert into public.notes (id, title, content, folder_id, group_id, created_at, updated_at, created_user_id, is_private)
select ('82000000-0000-4000-8000-' || lpad((100 + n)::text, 12, '0'))::uuid,
       'Note ' || n,
       '[{"insert":"Line ' || n || ' of the demo notes.\n"}]',
       case n % 5 when 1 then '81000000-0000-4000-8000-000000000001'::uuid
                  when 2 then '81000000-0000-4000-8000-000000000002'::uuid
                  when 3 then '81000000-0000-4000-8000-000000000003'::uuid
                  when 4 then '81000000-0000-4000-8000-000000000004'::uuid end,
       '10000000-0000-4000-8000-000000000001',
       '2024-05-01T09:00:00Z'::timestamptz + n * interval '1 hour',
       now() - interval '14 days' - n * interval '1 day',
       case when n % 2 = 0 then '20000000-0000-4000-8000-000000000001'::uuid
            else '20000000-0000-4000-8000-000000000002'::uuid end,
       false
from generate_series(1, 41) n;
