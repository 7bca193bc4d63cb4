-- Demo chores: the nine preset categories of the Sato family, a week of chores around today for
-- Alice, Bob, Hana and Pochi (done ones with their credits, one shared between two), two
-- schedules, three templates, three rewards and a reserved redemption of Bob's; and one category
-- and chore of the Green house (to check that households stay apart). Days follow today's date.

insert into public.chore_categories (id, group_id, name, icon, color, default_points, sort_order, is_preset) values
  ('72100000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', '料理', 'cooking', '#FF9800', 10, 1, true),
  ('72100000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', '買い物', 'shopping', '#E91E63', 10, 2, true),
  ('72100000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', '洗濯', 'laundry', '#2196F3', 10, 3, true),
  ('72100000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', '掃除', 'cleaning', '#4CAF50', 10, 4, true),
  ('72100000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000001', '育児', 'childcare', '#9C27B0', 10, 5, true),
  ('72100000-0000-4000-8000-000000000006', '10000000-0000-4000-8000-000000000001', '教育', 'education', '#3F51B5', 10, 6, true),
  ('72100000-0000-4000-8000-000000000007', '10000000-0000-4000-8000-000000000001', 'ペット', 'pet', '#FF5722', 10, 7, true),
  ('72100000-0000-4000-8000-000000000008', '10000000-0000-4000-8000-000000000001', 'ゴミ出し', 'garbage', '#795548', 10, 8, true),
  ('72100000-0000-4000-8000-000000000009', '10000000-0000-4000-8000-000000000001', 'その他', 'other', '#607D8B', 10, 99, true),
  ('72100000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002', 'Garden', null, '#8BC34A', 15, 0, false);

insert into public.chore_schedules (id, group_id, title, points, category_id, recurrence_type, weekly_days,
                                    monthly_days, assigned_to_all, scheduled_hour, scheduled_minute, created_by,
                                    created_at, updated_at) values
  ('72400000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Take out the rubbish', 5,
   '72100000-0000-4000-8000-000000000008', 'weekly', '{1,4}', '{}', false, 7, 30,
   '20000000-0000-4000-8000-000000000001', '2024-06-01T09:00:00Z', '2024-06-01T09:00:00Z'),
  ('72400000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'Cook dinner', 20,
   '72100000-0000-4000-8000-000000000001', 'daily', '{}', '{}', true, 18, null,
   '20000000-0000-4000-8000-000000000002', '2024-06-02T09:00:00Z', '2024-06-02T09:00:00Z');
-- The chores below stand for what these two schedules made: the backend expands them no further
-- until a schedule is edited (073_chore_schedule_expansion.sql).
insert into private.chore_schedule_expansions (schedule_id, expanded_through) values
  ('72400000-0000-4000-8000-000000000001', 'infinity'),
  ('72400000-0000-4000-8000-000000000002', 'infinity');
insert into public.chore_schedule_assignees (schedule_id, user_id) values
  ('72400000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000002'),
  ('72400000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000003');

insert into public.chores (id, group_id, schedule_id, title, description, points, due_date, scheduled_hour,
                           scheduled_minute, category_id, status, completed_at, completed_by, assigned_to_all,
                           created_by, created_at, updated_at) values
  ('72200000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', null, 'Vacuum the living room',
   null, 10, private.household_today() - 3, 10, 0, '72100000-0000-4000-8000-000000000004', 'done',
   (private.household_today() - 3) + time '10:40', '20000000-0000-4000-8000-000000000001', false,
   '20000000-0000-4000-8000-000000000001', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001',
   '72400000-0000-4000-8000-000000000002', 'Cook dinner', null, 20, private.household_today() - 2, 18, null,
   '72100000-0000-4000-8000-000000000001', 'done', (private.household_today() - 2) + time '19:15',
   '20000000-0000-4000-8000-000000000001', true, null, '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', null, 'Hang out the washing',
   null, 8, private.household_today() - 2, 9, 0, '72100000-0000-4000-8000-000000000003', 'done',
   (private.household_today() - 2) + time '09:20', '20000000-0000-4000-8000-000000000002', false,
   '20000000-0000-4000-8000-000000000002', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', null, 'Read a story to Hana',
   null, 5, private.household_today() - 1, 20, 0, '72100000-0000-4000-8000-000000000005', 'done',
   (private.household_today() - 1) + time '20:30', '20000000-0000-4000-8000-000000000002', false,
   '20000000-0000-4000-8000-000000000001', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000001', null, 'Feed Pochi',
   null, 3, private.household_today() - 1, 8, 0, '72100000-0000-4000-8000-000000000007', 'done',
   (private.household_today() - 1) + time '08:05', '20000000-0000-4000-8000-000000000003', false,
   '20000000-0000-4000-8000-000000000001', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000006', '10000000-0000-4000-8000-000000000001', null, 'Water the garden',
   null, 4, private.household_today() - 1, null, null, null, 'skipped', null, null, true,
   '20000000-0000-4000-8000-000000000002', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000007', '10000000-0000-4000-8000-000000000001',
   '72400000-0000-4000-8000-000000000001', 'Take out the rubbish', null, 5, private.household_today(), 7, 30,
   '72100000-0000-4000-8000-000000000008', 'done', private.household_today() + time '07:35',
   '20000000-0000-4000-8000-000000000003', false, null, '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000008', '10000000-0000-4000-8000-000000000001', null, 'Clean the bathroom',
   'Tiles and mirror too', 15, private.household_today(), 11, 0, '72100000-0000-4000-8000-000000000004', 'pending', null, null,
   false, '20000000-0000-4000-8000-000000000001', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000009', '10000000-0000-4000-8000-000000000001', null, 'Buy groceries',
   null, 10, private.household_today(), null, null, '72100000-0000-4000-8000-000000000002', 'pending', null, null,
   true, '20000000-0000-4000-8000-000000000002', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000010', '10000000-0000-4000-8000-000000000001', null, 'Homework with Hana',
   null, 12, private.household_today() + 1, 17, 0, '72100000-0000-4000-8000-000000000006', 'pending', null, null,
   false, '20000000-0000-4000-8000-000000000001', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000001', null, 'Walk Pochi',
   null, 6, private.household_today() + 2, 7, 0, '72100000-0000-4000-8000-000000000007', 'pending', null, null,
   false, '20000000-0000-4000-8000-000000000002', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000012', '10000000-0000-4000-8000-000000000001', null, 'Tidy the toy box',
   null, 4, private.household_today() + 3, null, null, null, 'pending', null, null,
   false, '20000000-0000-4000-8000-000000000001', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000013', '10000000-0000-4000-8000-000000000001', null, 'Wipe the windows',
   null, 8, private.household_today() - 4, null, null, '72100000-0000-4000-8000-000000000004', 'pending', null, null,
   false, '20000000-0000-4000-8000-000000000002', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z'),
  ('72200000-0000-4000-8000-000000000021', '10000000-0000-4000-8000-000000000002', null, 'Rake the leaves',
   null, 15, private.household_today(), null, null, '72100000-0000-4000-8000-000000000011', 'pending', null, null,
   false, '20000000-0000-4000-8000-000000000011', '2024-06-10T09:00:00Z', '2024-06-10T09:00:00Z');

insert into public.chore_assignees (chore_id, user_id) values
  ('72200000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001'),
  ('72200000-0000-4000-8000-000000000003', '20000000-0000-4000-8000-000000000002'),
  ('72200000-0000-4000-8000-000000000004', '20000000-0000-4000-8000-000000000002'),
  ('72200000-0000-4000-8000-000000000005', '20000000-0000-4000-8000-000000000003'),
  ('72200000-0000-4000-8000-000000000005', '20000000-0000-4000-8000-000000000004'),
  ('72200000-0000-4000-8000-000000000007', '20000000-0000-4000-8000-000000000002'),
  ('72200000-0000-4000-8000-000000000007', '20000000-0000-4000-8000-000000000003'),
  ('72200000-0000-4000-8000-000000000008', '20000000-0000-4000-8000-000000000001'),
  ('72200000-0000-4000-8000-000000000010', '20000000-0000-4000-8000-000000000001'),
  ('72200000-0000-4000-8000-000000000010', '20000000-0000-4000-8000-000000000003'),
  ('72200000-0000-4000-8000-000000000011', '20000000-0000-4000-8000-000000000002'),
  ('72200000-0000-4000-8000-000000000011', '20000000-0000-4000-8000-000000000004'),
  ('72200000-0000-4000-8000-000000000012', '20000000-0000-4000-8000-000000000003'),
  ('72200000-0000-4000-8000-000000000013', '20000000-0000-4000-8000-000000000002'),
  ('72200000-0000-4000-8000-000000000021', '20000000-0000-4000-8000-000000000011');

-- The credits of the done chores, each with its chore's title, category and completion time as a
-- completion writes them; dinner was cooked by Alice and Bob together (20 / 2 each). Ids by number:
-- credit n is 72300000-…-n, chore c is 72200000-…-c, member m is 20000000-…-m.
insert into public.chore_completion_logs (id, group_id, chore_id, title, category_id, category_name, points,
                                          completed_by, completed_at)
select format('72300000-0000-4000-8000-%s', lpad(credit.n::text, 12, '0'))::uuid, c.group_id, c.id, c.title,
       c.category_id, k.name, credit.points,
       format('20000000-0000-4000-8000-%s', lpad(credit.member::text, 12, '0'))::uuid, c.completed_at
from (values (1, 1, 1, 10), (2, 2, 1, 10), (3, 2, 2, 10), (4, 3, 2, 8), (5, 4, 2, 5), (6, 5, 3, 3), (7, 7, 3, 5))
  as credit (n, chore, member, points)
join public.chores c on c.id = format('72200000-0000-4000-8000-%s', lpad(credit.chore::text, 12, '0'))::uuid
left join public.chore_categories k on k.id = c.category_id;

insert into public.chore_completion_logs (id, group_id, chore_id, title, category_id, category_name, points,
                                          completed_by, completed_at) values
  -- An older credit whose chore was deleted since, without a category.
  ('72300000-0000-4000-8000-000000000008', '10000000-0000-4000-8000-000000000001', null, 'Fix the fence',
   null, null, 30, '20000000-0000-4000-8000-000000000002', (private.household_today() - 20) + time '15:00');

insert into public.chore_presets (id, group_id, title, description, points, category_id, default_hour,
                                  default_minute) values
  ('72500000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Clean the bathroom',
   'Tiles and mirror too', 15, '72100000-0000-4000-8000-000000000004', 11, 0),
  ('72500000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'Iron the shirts', null, 8,
   '72100000-0000-4000-8000-000000000003', null, null),
  ('72500000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'Walk Pochi', null, 6,
   '72100000-0000-4000-8000-000000000007', 7, 0);

insert into public.chore_rewards (id, group_id, title, description, points, is_active, sort_order, created_by) values
  ('72600000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Choose the film', null, 10,
   true, 0, '20000000-0000-4000-8000-000000000001'),
  ('72600000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'Ice cream',
   'One scoop, any flavour', 15, true, 1, '20000000-0000-4000-8000-000000000001'),
  ('72600000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'A day without dishes', null, 50,
   true, 2, '20000000-0000-4000-8000-000000000002');

insert into public.chore_reward_redemptions (id, group_id, reward_id, user_id, reward_title, points, status,
                                             requested_at) values
  ('72700000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   '72600000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000002', 'Ice cream', 15, 'reserved',
   (private.household_today() - 1) + time '21:00');
