-- Demo data: accounts, two households with every kind of member, preset pictures, configuration.
-- The fixed ids are listed in devbackend/README.md; tests rely on them.

insert into auth.users (id, email, raw_user_meta_data) values
  ('00000000-0000-4000-8000-000000000001', 'alice@kivelo.test', '{"full_name": "Alice Sato"}'),
  ('00000000-0000-4000-8000-000000000002', 'bob@kivelo.test', '{"full_name": "Bob Sato"}'),
  ('00000000-0000-4000-8000-000000000003', 'carol@kivelo.test', '{"full_name": "Carol Green"}'),
  ('00000000-0000-4000-8000-000000000004', 'dave@kivelo.test', '{"full_name": "Dave Newcomer"}');

insert into public.avatars (id, name, url, type, sort, created_at, updated_at) values
  ('30000000-0000-4000-8000-000000000001', 'cat', 'http://127.0.0.1:54321/storage/v1/object/public/presets/avatars/cat.png', 'animal', 1, '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z'),
  ('30000000-0000-4000-8000-000000000002', 'dog', 'http://127.0.0.1:54321/storage/v1/object/public/presets/avatars/dog.png', 'animal', 2, '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z'),
  ('30000000-0000-4000-8000-000000000003', 'sun', 'http://127.0.0.1:54321/storage/v1/object/public/presets/avatars/sun.png', 'nature', null, '2024-01-01T00:00:00Z', '2024-01-01T00:00:00Z');

insert into public.group_avatars (id, name, url, type, sort) values
  ('31000000-0000-4000-8000-000000000001', 'house', 'http://127.0.0.1:54321/storage/v1/object/public/presets/groups/house.png', 'preset', 1),
  ('31000000-0000-4000-8000-000000000002', 'tree', 'http://127.0.0.1:54321/storage/v1/object/public/presets/groups/tree.png', 'preset', 2);

insert into public.groups (id, name, language_code, currency_code, avatar_type, group_avatar_id, created_at, deleted_at) values
  ('10000000-0000-4000-8000-000000000001', 'Sato family', 'ja', 'JPY', 'preset', '31000000-0000-4000-8000-000000000001', '2024-01-10T09:00:00Z', null),
  ('10000000-0000-4000-8000-000000000002', 'Green house', 'en', 'USD', null, null, '2024-02-01T09:00:00Z', null),
  ('10000000-0000-4000-8000-000000000003', 'Old club', 'ja', 'JPY', null, null, '2023-05-01T09:00:00Z', '2024-03-01T00:00:00Z');

insert into public.users (id, user_id, group_id, email, name, avatar_id, is_admin, is_virtual, is_album_user,
                          profile_type, show_in_calendar, allow_todo_assign, show_in_chore, point_card_color,
                          created_at, deleted_at) values
  -- Sato family: two accounts, a child, a pet, an album-only viewer and a member who left.
  ('20000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   'alice@kivelo.test', 'Alice', '30000000-0000-4000-8000-000000000001', true, false, false, 'human', true, true, true, 'theme', '2024-01-10T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001',
   'bob@kivelo.test', 'Bob', '30000000-0000-4000-8000-000000000002', false, false, false, 'human', true, true, true, 'blue', '2024-01-11T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000003', null, '10000000-0000-4000-8000-000000000001',
   null, 'Hana', '30000000-0000-4000-8000-000000000003', false, true, false, 'child', true, true, true, 'pink', '2024-01-12T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000004', null, '10000000-0000-4000-8000-000000000001',
   null, 'Pochi', null, false, true, false, 'pet', true, false, false, 'theme', '2024-01-13T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000005', null, '10000000-0000-4000-8000-000000000001',
   null, 'Grandma', null, false, true, true, 'album_only', false, false, false, 'theme', '2024-01-14T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000006', null, '10000000-0000-4000-8000-000000000001',
   'former@kivelo.test', 'Former lodger', null, false, false, false, 'human', true, true, true, 'theme', '2024-01-15T09:00:00Z', '2024-06-01T00:00:00Z'),
  -- Green house: Carol, Bob and a virtual child.
  ('20000000-0000-4000-8000-000000000011', '00000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000002',
   'carol@kivelo.test', 'Carol', null, true, false, false, 'human', true, true, true, 'green', '2024-02-01T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000012', '00000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000002',
   'bob@kivelo.test', 'Bob G.', null, false, false, false, 'human', true, true, true, 'theme', '2024-02-02T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000013', null, '10000000-0000-4000-8000-000000000002',
   null, 'Leo', null, false, true, false, 'child', true, true, true, 'theme', '2024-02-03T09:00:00Z', null),
  -- Alice's membership of a household that was closed.
  ('20000000-0000-4000-8000-000000000021', '00000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000003',
   'alice@kivelo.test', 'Alice', null, true, false, false, 'human', true, true, true, 'theme', '2023-05-01T09:00:00Z', null);

insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, mime_type, width, height) values
  ('40000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001/40000000-0000-4000-8000-000000000001', 2048, 'png', '2024-03-01T10:00:00Z',
   '20000000-0000-4000-8000-000000000001', 'image/png', 64, 64),
  ('40000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000002',
   '10000000-0000-4000-8000-000000000002/40000000-0000-4000-8000-000000000002', 4096, 'jpeg', '2024-03-02T10:00:00Z',
   '20000000-0000-4000-8000-000000000011', 'image/jpeg', 128, 96);
-- Their files, drawn by devbackend/public/generate_demo_pictures.py when the stand-in starts.
insert into storage.objects (service, bucket_id, name, owner, content_type, size) values
  ('storage', 'app_images', '10000000-0000-4000-8000-000000000001/40000000-0000-4000-8000-000000000001',
   '00000000-0000-4000-8000-000000000001', 'image/png', 2048),
  ('storage', 'app_images', '10000000-0000-4000-8000-000000000002/40000000-0000-4000-8000-000000000002',
   '00000000-0000-4000-8000-000000000003', 'image/jpeg', 4096)
on conflict (service, bucket_id, name) do nothing;

insert into public.app_config (key, value) values
  ('maintenance_mode', '{"enabled": false, "message": "", "platforms": ["all"]}'),
  ('desktop_required_version', '{"windows": "1.0.0"}'),
  ('desktop_recommended_version', '{"windows": "1.0.0"}'),
  ('desktop_latest_version', '{"windows": "1.0.0", "download_url_windows": "https://kivelo.app/download/windows"}');
