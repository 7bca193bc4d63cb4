-- Households for the group choice tests, added for the length of a test (see extra_households.h).
insert into auth.users (id, email, raw_user_meta_data) values
  ('00000000-0000-4000-8000-000000000005', 'erin@kivelo.test', '{"full_name": "Erin Doubled"}'),
  ('00000000-0000-4000-8000-000000000006', 'frank@kivelo.test', '{"full_name": "Frank Stranger"}');

insert into public.groups (id, name, language_code, currency_code, avatar_type, custom_avatar_image_id, group_avatar_id, created_at, deleted_at) values
  ('10000000-0000-4000-8000-000000000101', 'Twin rooms', 'en', 'EUR', null, null, '31000000-0000-4000-8000-000000000002', '2024-04-01T09:00:00Z', null),
  ('10000000-0000-4000-8000-000000000102', 'Puppet theatre', 'en', 'EUR', null, null, null, '2024-04-02T09:00:00Z', null),
  ('10000000-0000-4000-8000-000000000103', 'Painted house', 'en', 'EUR', null, null, null, '2024-04-03T09:00:00Z', null),
  ('10000000-0000-4000-8000-000000000104', 'Borrowed picture', 'en', 'EUR', null, null, '31000000-0000-4000-8000-000000000001', '2024-04-04T09:00:00Z', null);

insert into public.users (id, user_id, group_id, email, name, is_admin, is_virtual, is_album_user, profile_type, created_at, deleted_at) values
  -- Twin rooms: Erin has two live member rows; Frank lives there too.
  ('20000000-0000-4000-8000-000000000101', '00000000-0000-4000-8000-000000000006', '10000000-0000-4000-8000-000000000101',
   'frank@kivelo.test', 'Frank', true, false, false, 'human', '2024-04-01T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000102', '00000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000101',
   'erin@kivelo.test', 'Erin', false, false, false, 'human', '2024-04-01T10:00:00Z', null),
  ('20000000-0000-4000-8000-000000000103', '00000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000101',
   'erin@kivelo.test', 'Erin again', false, false, false, 'human', '2024-04-01T11:00:00Z', null),
  -- Puppet theatre: Erin's only row is a virtual profile; Frank is the one account-holding member.
  ('20000000-0000-4000-8000-000000000111', '00000000-0000-4000-8000-000000000006', '10000000-0000-4000-8000-000000000102',
   'frank@kivelo.test', 'Frank', true, false, false, 'human', '2024-04-02T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000112', '00000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000102',
   null, 'Puppet Erin', false, true, false, 'child', '2024-04-02T10:00:00Z', null),
  -- Painted house and Borrowed picture: Erin alone.
  ('20000000-0000-4000-8000-000000000121', '00000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000103',
   'erin@kivelo.test', 'Erin', true, false, false, 'human', '2024-04-03T09:00:00Z', null),
  ('20000000-0000-4000-8000-000000000131', '00000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000104',
   'erin@kivelo.test', 'Erin', true, false, false, 'human', '2024-04-04T09:00:00Z', null);

-- Painted house keeps its own picture in its "avatars/group" folder; Borrowed picture points at
-- an image outside that folder, which must not be shown as the household's picture.
insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, mime_type) values
  ('40000000-0000-4000-8000-000000000103', '10000000-0000-4000-8000-000000000103',
   '10000000-0000-4000-8000-000000000103/avatars/group/house.png', 68, 'png', '2024-04-03T10:00:00Z',
   '20000000-0000-4000-8000-000000000121', 'image/png'),
  ('40000000-0000-4000-8000-000000000104', '10000000-0000-4000-8000-000000000104',
   '10000000-0000-4000-8000-000000000104/40000000-0000-4000-8000-000000000104', 68, 'png', '2024-04-04T10:00:00Z',
   '20000000-0000-4000-8000-000000000131', 'image/png');

update public.groups set avatar_type = 'custom', custom_avatar_image_id = '40000000-0000-4000-8000-000000000103'
  where id = '10000000-0000-4000-8000-000000000103';
update public.groups set avatar_type = 'custom', custom_avatar_image_id = '40000000-0000-4000-8000-000000000104'
  where id = '10000000-0000-4000-8000-000000000104';
