-- Demo household budget of the Sato family: eight expense categories (six with a standing budget,
-- one without an emoji), four income categories, three months of expenses and incomes up to
-- today, two receipt pictures on one expense, a fixed expense, and Alice's personal book. The Green
-- house has one category and entry of its own, to check that households stay apart.

insert into public.expense_categories (id, group_id, user_id, name, emoji, sort_order, created_at, updated_at) values
  ('71000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', null, 'Food', '🍙', 0, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', null, 'Daily goods', '🧻', 1, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', null, 'Utilities', '💡', 2, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', null, 'Rent', '🏠', 3, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000001', null, 'Transport', '🚃', 4, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000006', '10000000-0000-4000-8000-000000000001', null, 'Medical', '🏥', 5, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000007', '10000000-0000-4000-8000-000000000001', null, 'Leisure', '🎮', 6, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000008', '10000000-0000-4000-8000-000000000001', null, 'Other', null, 7, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  -- Alice's personal book.
  ('71000000-0000-4000-8000-000000000021', '10000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', 'Books', '📚', 0, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('71000000-0000-4000-8000-000000000022', '10000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', 'Cafe', '☕', 1, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  -- Green house.
  ('71000000-0000-4000-8000-000000000031', '10000000-0000-4000-8000-000000000002', null, 'Garden', '🌱', 0, '2024-04-01T09:00:00', '2024-04-01T09:00:00');

insert into public.income_categories (id, group_id, user_id, name, emoji, sort_order, created_at, updated_at) values
  ('72000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', null, 'Salary', '💴', 0, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('72000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', null, 'Side job', '💻', 1, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('72000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', null, 'Bonus', '🎁', 2, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('72000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', null, 'Other', null, 3, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('72000000-0000-4000-8000-000000000021', '10000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001', 'Allowance', '👛', 0, '2024-04-01T09:00:00', '2024-04-01T09:00:00');

insert into public.default_budgets (id, group_id, expense_category_id, amount, user_id, created_at, updated_at) values
  ('75000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000001', 60000, null, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('75000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000002', 8000, null, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('75000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000003', 15000, null, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('75000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000004', 90000, null, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('75000000-0000-4000-8000-000000000005', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000005', 10000, null, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('75000000-0000-4000-8000-000000000007', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000007', 5000, null, '2024-04-01T09:00:00', '2024-04-01T09:00:00'),
  ('75000000-0000-4000-8000-000000000021', '10000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000021', 3000, '20000000-0000-4000-8000-000000000001', '2024-04-01T09:00:00', '2024-04-01T09:00:00');

-- Expenses of this month and the two before: each item once a month on its day (this month only
-- up to today), paid and recorded by Alice or Bob. Ids are 73000000-…-0000000MMNNN (M: months ago).
insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, amount, note,
                             payer_id, created_at, updated_at)
select ('73000000-0000-4000-8000-0000000' || lpad(m::text, 2, '0') || lpad(item.n::text, 3, '0'))::uuid,
       ('71000000-0000-4000-8000-0000000000' || item.cat)::uuid,
       case when item.n % 2 = 0 then '20000000-0000-4000-8000-000000000001'::uuid
            else '20000000-0000-4000-8000-000000000002'::uuid end,
       '10000000-0000-4000-8000-000000000001', item.name,
       date_trunc('month', private.household_now()) - m * interval '1 month'
         + (least(item.day, case when m = 0 then extract(day from private.household_now())::integer else item.day end) - 1)
           * interval '1 day'
         + item.hour * interval '1 hour',
       item.amount * (1 + 0.1 * m), item.note,
       case when item.n % 2 = 0 then '20000000-0000-4000-8000-000000000001'::uuid
            else '20000000-0000-4000-8000-000000000002'::uuid end,
       '2024-05-01T09:00:00', '2024-05-01T09:00:00'
from generate_series(0, 2) m,
     (values (1, '01', 'Supermarket', 6480, 1, 18, 'Weekly groceries'),
             (2, '01', 'Bakery', 1120, 1, 8, null),
             (3, '01', 'Supermarket', 7350, 8, 18, null),
             (4, '01', 'Dinner out', 9800, 12, 20, 'Birthday'),
             (5, '01', 'Supermarket', 5920, 15, 17, null),
             (6, '02', 'Detergent and tissues', 2380, 3, 11, null),
             (7, '02', 'Kitchen sponges', 6200, 14, 12, null),
             (8, '03', 'Electricity', 8400, 5, 9, null),
             (9, '03', 'Gas', 4300, 5, 9, null),
             (10, '03', 'Water', 3100, 6, 9, null),
             (11, '04', 'Rent', 88000, 1, 9, null),
             (12, '05', 'Commuter pass', 9800, 2, 7, null),
             (13, '05', 'Taxi', 2300, 10, 23, null),
             (14, '06', 'Clinic', 1500, 9, 10, null),
             (15, '07', 'Movie tickets', 3600, 6, 19, null),
             (16, '07', 'Board game', 4200, 13, 15, null))
       as item(n, cat, name, amount, day, hour, note)
-- Other (no emoji) has no expenses: it shows as a category with zero.
;

insert into public.incomes (id, income_category_id, recorded_by_user_id, group_id, name, date, amount, note,
                            created_at, updated_at)
select ('74000000-0000-4000-8000-0000000' || lpad(m::text, 2, '0') || lpad(item.n::text, 3, '0'))::uuid,
       ('72000000-0000-4000-8000-0000000000' || item.cat)::uuid,
       '20000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', item.name,
       date_trunc('month', private.household_now()) - m * interval '1 month'
         + (least(item.day, case when m = 0 then extract(day from private.household_now())::integer else item.day end) - 1)
           * interval '1 day' + interval '10 hours',
       item.amount, null, '2024-05-01T09:00:00', '2024-05-01T09:00:00'
from generate_series(0, 2) m,
     (values (1, '01', 'Alice salary', 280000, 1),
             (2, '01', 'Bob salary', 210000, 1),
             (3, '02', 'Design work', 35000, 20))
       as item(n, cat, name, amount, day);

-- A bonus two months ago only.
insert into public.incomes (id, income_category_id, recorded_by_user_id, group_id, name, date, amount, note,
                            created_at, updated_at) values
  ('74000000-0000-4000-8000-000000002901', '72000000-0000-4000-8000-000000000003', '20000000-0000-4000-8000-000000000002',
   '10000000-0000-4000-8000-000000000001', 'Summer bonus',
   date_trunc('month', private.household_now()) - interval '2 months' + interval '9 days 10 hours', 300000, 'After tax',
   '2024-05-01T09:00:00', '2024-05-01T09:00:00');

-- Alice's personal book.
insert into public.expenses (id, expense_category_id, recorded_by_user_id, group_id, name, date, amount, note,
                             payer_id, created_at, updated_at) values
  ('73000000-0000-4000-8000-000000009001', '71000000-0000-4000-8000-000000000021', '20000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001', 'Novel', date_trunc('day', private.household_now()) + interval '9 hours', 1980, null,
   '20000000-0000-4000-8000-000000000001', '2024-05-01T09:00:00', '2024-05-01T09:00:00'),
  ('73000000-0000-4000-8000-000000009002', '71000000-0000-4000-8000-000000000022', '20000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001', 'Latte', date_trunc('day', private.household_now()) + interval '8 hours', 520, null,
   '20000000-0000-4000-8000-000000000001', '2024-05-01T09:00:00', '2024-05-01T09:00:00'),
  -- Green house.
  ('73000000-0000-4000-8000-000000009101', '71000000-0000-4000-8000-000000000031', '20000000-0000-4000-8000-000000000011',
   '10000000-0000-4000-8000-000000000002', 'Seeds', date_trunc('day', private.household_now()) + interval '9 hours', 1200, null,
   null, '2024-05-01T09:00:00', '2024-05-01T09:00:00');

insert into public.incomes (id, income_category_id, recorded_by_user_id, group_id, name, date, amount, note,
                            created_at, updated_at) values
  ('74000000-0000-4000-8000-000000009001', '72000000-0000-4000-8000-000000000021', '20000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001', 'Pocket money', date_trunc('month', private.household_now()) + interval '10 hours',
   20000, null, '2024-05-01T09:00:00', '2024-05-01T09:00:00');

-- Two receipts of this month's first supermarket run.
insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id, mime_type, width, height) values
  ('43000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001/43000000-0000-4000-8000-000000000001', 3072, 'png', '2024-05-01T09:00:00Z',
   '20000000-0000-4000-8000-000000000001', 'image/png', 120, 240),
  ('43000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001',
   '10000000-0000-4000-8000-000000000001/43000000-0000-4000-8000-000000000002', 3072, 'png', '2024-05-01T09:00:00Z',
   '20000000-0000-4000-8000-000000000001', 'image/png', 120, 240);
-- Their files, drawn by devbackend/public/generate_receipts.py when the stand-in starts.
insert into storage.objects (service, bucket_id, name, owner, content_type, size) values
  ('storage', 'app_images', '10000000-0000-4000-8000-000000000001/43000000-0000-4000-8000-000000000001',
   '00000000-0000-4000-8000-000000000001', 'image/png', 3072),
  ('storage', 'app_images', '10000000-0000-4000-8000-000000000001/43000000-0000-4000-8000-000000000002',
   '00000000-0000-4000-8000-000000000001', 'image/png', 3072)
on conflict (service, bucket_id, name) do nothing;
insert into public.expense_images (id, expense_id, image_id) values
  ('77000000-0000-4000-8000-000000000001', '73000000-0000-4000-8000-000000000001', '43000000-0000-4000-8000-000000000001'),
  ('77000000-0000-4000-8000-000000000002', '73000000-0000-4000-8000-000000000001', '43000000-0000-4000-8000-000000000002');

insert into public.fixed_expenses (id, group_id, user_id, expense_category_id, recorded_by_user_id, name, amount,
                                   day_of_month, note, end_date, created_at, updated_at) values
  ('76000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', null,
   '71000000-0000-4000-8000-000000000004', '20000000-0000-4000-8000-000000000001', 'Rent', 88000, 27, null, null,
   '2024-04-01T09:00:00', '2024-04-01T09:00:00');
