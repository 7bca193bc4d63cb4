-- Demo calendar: colour labels and a lived-in month of events for the Sato family (one-off, all-day,
-- several days long, weekly, monthly, yearly, private, with labels, members and alerts), one event
-- of the Green house (to check that households stay apart), and Japanese and US public holidays.
-- Event times follow the current month, so the demo always shows this month filled in.

insert into public.event_colors (id, group_id, color, label, sort_order, created_at, updated_at) values
  ('72000000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', '8bc34a', 'Family', 0,
   '2024-04-01T09:00:00Z', '2024-04-01T09:00:00Z'),
  ('72000000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', '00aad6', 'School', 1,
   '2024-04-01T09:01:00Z', '2024-04-01T09:01:00Z'),
  ('72000000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'e53935', 'Work', 2,
   '2024-04-01T09:02:00Z', '2024-04-01T09:02:00Z'),
  ('72000000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', 'ffd54f', 'Hobby', 3,
   '2024-04-01T09:03:00Z', '2024-04-01T09:03:00Z'),
  ('72000000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002', '43a047', 'Garden', 0,
   '2024-04-02T09:00:00Z', '2024-04-02T09:00:00Z');

-- m: the first of the household's current month; the offsets below are household (Japan) wall
-- times from it. An all-day event is stored as the client stores one: from 00:00 of its first day to
-- 23:59 of its last (its end offset is the next midnight), so it spans exactly its days.
insert into public.events (id, title, description, start_datetime, end_datetime, all_day, color,
                           created_at, updated_at, group_id, created_user_id, is_private, location)
select v.id::uuid, v.title, v.description, (m + v.start_offset) at time zone 'Asia/Tokyo',
       (m + v.end_offset - case when v.all_day then interval '1 minute' else interval '0' end) at time zone 'Asia/Tokyo',
       v.all_day, v.color,
       '2024-05-01T09:00:00Z', '2024-05-01T09:00:00Z', v.group_id::uuid, v.creator::uuid, v.is_private, v.location
from (select date_trunc('month', private.household_now()) as m) base,
(values
  ('71000000-0000-4000-8000-000000000001', 'Dentist', 'Check-up for Hana', interval '3 days 10 hours',
   interval '3 days 11 hours', false, '#E53935', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', false, 'Sakura Dental Clinic'),
  ('71000000-0000-4000-8000-000000000002', 'School sports day', null, interval '9 days',
   interval '10 days', true, '00aad6', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', false, 'Minami Elementary School'),
  ('71000000-0000-4000-8000-000000000003', 'Family trip to Hakone', 'Onsen weekend', interval '16 days',
   interval '19 days', true, '8BC34A', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000002', false, 'Hakone'),
  ('71000000-0000-4000-8000-000000000004', 'Swimming lesson', null, interval '-40 days 17 hours',
   interval '-40 days 18 hours', false, 'ffd54f', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', false, 'City pool'),
  ('71000000-0000-4000-8000-000000000005', 'Book club', 'Bring the next book', interval '-90 days 19 hours',
   interval '-90 days 21 hours', false, 'FFD54F', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000002', false, null),
  ('71000000-0000-4000-8000-000000000006', 'Pay the rent', null, interval '-150 days 9 hours',
   interval '-150 days 9 hours 30 minutes', false, '#90A4AE', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', false, null),
  ('71000000-0000-4000-8000-000000000007', 'Surprise party planning', 'Do not tell Bob', interval '12 days 20 hours',
   interval '12 days 21 hours', false, 'F06292', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', true, null),
  ('71000000-0000-4000-8000-000000000008', 'Bob''s private appointment', null, interval '13 days 15 hours',
   interval '13 days 16 hours', false, 'B39DDB', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000002', true, null),
  ('71000000-0000-4000-8000-000000000009', 'Team offsite', null, interval '21 days 9 hours',
   interval '22 days 17 hours', false, 'e53935', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000002', false, 'Yokohama'),
  ('71000000-0000-4000-8000-000000000010', 'Grandma''s birthday', null, interval '-300 days',
   interval '-299 days', true, 'F06292', '10000000-0000-4000-8000-000000000001',
   '20000000-0000-4000-8000-000000000001', false, null),
  ('71000000-0000-4000-8000-000000000011', 'Garden party', null, interval '6 days 12 hours',
   interval '6 days 15 hours', false, '43a047', '10000000-0000-4000-8000-000000000002',
   '20000000-0000-4000-8000-000000000011', false, null)
) as v(id, title, description, start_offset, end_offset, all_day, color, group_id, creator, is_private, location);

-- The birthday repeats on its own day every year, whatever month the demo runs in.
update public.events
set start_datetime = (date_trunc('month', private.household_now()) + interval '14 days' - interval '1 year')
                       at time zone 'Asia/Tokyo',
    end_datetime = (date_trunc('month', private.household_now()) + interval '15 days' - interval '1 year'
                     - interval '1 minute') at time zone 'Asia/Tokyo'
where id = '71000000-0000-4000-8000-000000000010';

insert into public.event_users (event_id, user_id) values
  ('71000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000001'),
  ('71000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000003'),
  ('71000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000001'),
  ('71000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000002'),
  ('71000000-0000-4000-8000-000000000002', '20000000-0000-4000-8000-000000000003'),
  ('71000000-0000-4000-8000-000000000003', '20000000-0000-4000-8000-000000000001'),
  ('71000000-0000-4000-8000-000000000003', '20000000-0000-4000-8000-000000000002'),
  ('71000000-0000-4000-8000-000000000004', '20000000-0000-4000-8000-000000000003'),
  ('71000000-0000-4000-8000-000000000009', '20000000-0000-4000-8000-000000000002'),
  ('71000000-0000-4000-8000-000000000011', '20000000-0000-4000-8000-000000000011');

insert into public.event_alerts (id, event_id, alert_time, created_at, updated_at) values
  ('73000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000001', 60,
   '2024-05-01T09:00:00Z', '2024-05-01T09:00:00Z'),
  ('73000000-0000-4000-8000-000000000002', '71000000-0000-4000-8000-000000000001', 1440,
   '2024-05-01T09:00:00Z', '2024-05-01T09:00:00Z'),
  ('73000000-0000-4000-8000-000000000003', '71000000-0000-4000-8000-000000000004', 10,
   '2024-05-01T09:00:00Z', '2024-05-01T09:00:00Z'),
  ('73000000-0000-4000-8000-000000000004', '71000000-0000-4000-8000-000000000006', 0,
   '2024-05-01T09:00:00Z', '2024-05-01T09:00:00Z');

-- Swimming on Tuesdays and Thursdays, the book club on the second Wednesday, the rent on the same
-- day every month, the birthday every year.
insert into public.event_recurrences (id, event_id, recurrence_type, interval_count, monthly_by_day,
                                      yearly_month, yearly_day, weekly_days, monthly_week_number, monthly_weekday) values
  ('74000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000004', 'weekly', 1, false,
   null, null, '{2,4}', null, null),
  ('74000000-0000-4000-8000-000000000002', '71000000-0000-4000-8000-000000000005', 'monthly', 1, true,
   null, null, null, 2, 3),
  ('74000000-0000-4000-8000-000000000003', '71000000-0000-4000-8000-000000000006', 'monthly', 1, false,
   null, null, null, null, null);
insert into public.event_recurrences (id, event_id, recurrence_type, interval_count, monthly_by_day,
                                      yearly_month, yearly_day)
select '74000000-0000-4000-8000-000000000004', id, 'yearly', 1, false,
       extract(month from start_datetime at time zone 'Asia/Tokyo')::integer,
       extract(day from start_datetime at time zone 'Asia/Tokyo')::integer
from public.events where id = '71000000-0000-4000-8000-000000000010';

-- One swimming lesson this month is cancelled: the first one after the 7th.
insert into public.event_exceptions (id, event_id, exception_datetime)
select '75000000-0000-4000-8000-000000000001', '71000000-0000-4000-8000-000000000004',
       (select (d + interval '17 hours') at time zone 'Asia/Tokyo'
        from generate_series(date_trunc('month', private.household_now()) + interval '7 days',
                             date_trunc('month', private.household_now()) + interval '14 days', interval '1 day') d
        where extract(dow from d) in (2, 4) order by d limit 1);

insert into public.holidays (id, title, description, start_date, end_date, is_all_day, language, country) values
  ('jp-2026-01-01', '元日', null, '2026-01-01', '2026-01-01', true, 'ja', 'JP'),
  ('jp-2026-01-12', '成人の日', null, '2026-01-12', '2026-01-12', true, 'ja', 'JP'),
  ('jp-2026-02-11', '建国記念の日', null, '2026-02-11', '2026-02-11', true, 'ja', 'JP'),
  ('jp-2026-02-23', '天皇誕生日', null, '2026-02-23', '2026-02-23', true, 'ja', 'JP'),
  ('jp-2026-03-20', '春分の日', null, '2026-03-20', '2026-03-20', true, 'ja', 'JP'),
  ('jp-2026-04-29', '昭和の日', null, '2026-04-29', '2026-04-29', true, 'ja', 'JP'),
  ('jp-2026-05-03', '憲法記念日', null, '2026-05-03', '2026-05-03', true, 'ja', 'JP'),
  ('jp-2026-05-04', 'みどりの日', null, '2026-05-04', '2026-05-04', true, 'ja', 'JP'),
  ('jp-2026-05-05', 'こどもの日', null, '2026-05-05', '2026-05-05', true, 'ja', 'JP'),
  ('jp-2026-05-06', '休日', null, '2026-05-06', '2026-05-06', true, 'ja', 'JP'),
  ('jp-2026-07-20', '海の日', null, '2026-07-20', '2026-07-20', true, 'ja', 'JP'),
  ('jp-2026-08-11', '山の日', null, '2026-08-11', '2026-08-11', true, 'ja', 'JP'),
  ('jp-2026-09-21', '敬老の日', null, '2026-09-21', '2026-09-21', true, 'ja', 'JP'),
  ('jp-2026-09-22', '休日', null, '2026-09-22', '2026-09-22', true, 'ja', 'JP'),
  ('jp-2026-09-23', '秋分の日', null, '2026-09-23', '2026-09-23', true, 'ja', 'JP'),
  ('jp-2026-10-12', 'スポーツの日', null, '2026-10-12', '2026-10-12', true, 'ja', 'JP'),
  ('jp-2026-11-03', '文化の日', null, '2026-11-03', '2026-11-03', true, 'ja', 'JP'),
  ('jp-2026-11-23', '勤労感謝の日', null, '2026-11-23', '2026-11-23', true, 'ja', 'JP'),
  ('jp-2027-01-01', '元日', null, '2027-01-01', '2027-01-01', true, 'ja', 'JP'),
  ('jp-2027-01-11', '成人の日', null, '2027-01-11', '2027-01-11', true, 'ja', 'JP'),
  ('jp-2027-02-11', '建国記念の日', null, '2027-02-11', '2027-02-11', true, 'ja', 'JP'),
  ('jp-2027-02-23', '天皇誕生日', null, '2027-02-23', '2027-02-23', true, 'ja', 'JP'),
  ('jp-2027-03-21', '春分の日', null, '2027-03-21', '2027-03-21', true, 'ja', 'JP'),
  ('jp-2027-03-22', '休日', null, '2027-03-22', '2027-03-22', true, 'ja', 'JP'),
  ('jp-2027-04-29', '昭和の日', null, '2027-04-29', '2027-04-29', true, 'ja', 'JP'),
  ('jp-2027-05-03', '憲法記念日', null, '2027-05-03', '2027-05-03', true, 'ja', 'JP'),
  ('jp-2027-05-04', 'みどりの日', null, '2027-05-04', '2027-05-04', true, 'ja', 'JP'),
  ('jp-2027-05-05', 'こどもの日', null, '2027-05-05', '2027-05-05', true, 'ja', 'JP'),
  ('jp-2027-07-19', '海の日', null, '2027-07-19', '2027-07-19', true, 'ja', 'JP'),
  ('jp-2027-08-11', '山の日', null, '2027-08-11', '2027-08-11', true, 'ja', 'JP'),
  ('jp-2027-09-20', '敬老の日', null, '2027-09-20', '2027-09-20', true, 'ja', 'JP'),
  ('jp-2027-09-23', '秋分の日', null, '2027-09-23', '2027-09-23', true, 'ja', 'JP'),
  ('jp-2027-10-11', 'スポーツの日', null, '2027-10-11', '2027-10-11', true, 'ja', 'JP'),
  ('jp-2027-11-03', '文化の日', null, '2027-11-03', '2027-11-03', true, 'ja', 'JP'),
  ('jp-2027-11-23', '勤労感謝の日', null, '2027-11-23', '2027-11-23', true, 'ja', 'JP'),
  ('us-2026-01-01', 'New Year''s Day', null, '2026-01-01', '2026-01-01', true, 'en', 'US'),
  ('us-2026-01-19', 'Martin Luther King Jr. Day', null, '2026-01-19', '2026-01-19', true, 'en', 'US'),
  ('us-2026-02-16', 'Washington''s Birthday', null, '2026-02-16', '2026-02-16', true, 'en', 'US'),
  ('us-2026-05-25', 'Memorial Day', null, '2026-05-25', '2026-05-25', true, 'en', 'US'),
  ('us-2026-06-19', 'Juneteenth', null, '2026-06-19', '2026-06-19', true, 'en', 'US'),
  ('us-2026-07-03', 'Independence Day (observed)', null, '2026-07-03', '2026-07-03', true, 'en', 'US'),
  ('us-2026-07-04', 'Independence Day', null, '2026-07-04', '2026-07-04', true, 'en', 'US'),
  ('us-2026-09-07', 'Labor Day', null, '2026-09-07', '2026-09-07', true, 'en', 'US'),
  ('us-2026-10-12', 'Columbus Day', null, '2026-10-12', '2026-10-12', true, 'en', 'US'),
  ('us-2026-11-11', 'Veterans Day', null, '2026-11-11', '2026-11-11', true, 'en', 'US'),
  ('us-2026-11-26', 'Thanksgiving Day', null, '2026-11-26', '2026-11-26', true, 'en', 'US'),
  ('us-2026-12-25', 'Christmas Day', null, '2026-12-25', '2026-12-25', true, 'en', 'US'),
  ('us-2027-01-01', 'New Year''s Day', null, '2027-01-01', '2027-01-01', true, 'en', 'US'),
  ('us-2027-01-18', 'Martin Luther King Jr. Day', null, '2027-01-18', '2027-01-18', true, 'en', 'US'),
  ('us-2027-02-15', 'Washington''s Birthday', null, '2027-02-15', '2027-02-15', true, 'en', 'US'),
  ('us-2027-05-31', 'Memorial Day', null, '2027-05-31', '2027-05-31', true, 'en', 'US'),
  ('us-2027-06-18', 'Juneteenth (observed)', null, '2027-06-18', '2027-06-18', true, 'en', 'US'),
  ('us-2027-06-19', 'Juneteenth', null, '2027-06-19', '2027-06-19', true, 'en', 'US'),
  ('us-2027-07-04', 'Independence Day', null, '2027-07-04', '2027-07-04', true, 'en', 'US'),
  ('us-2027-07-05', 'Independence Day (observed)', null, '2027-07-05', '2027-07-05', true, 'en', 'US'),
  ('us-2027-09-06', 'Labor Day', null, '2027-09-06', '2027-09-06', true, 'en', 'US'),
  ('us-2027-10-11', 'Columbus Day', null, '2027-10-11', '2027-10-11', true, 'en', 'US'),
  ('us-2027-11-11', 'Veterans Day', null, '2027-11-11', '2027-11-11', true, 'en', 'US'),
  ('us-2027-11-25', 'Thanksgiving Day', null, '2027-11-25', '2027-11-25', true, 'en', 'US'),
  ('us-2027-12-24', 'Christmas Day (observed)', null, '2027-12-24', '2027-12-24', true, 'en', 'US'),
  ('us-2027-12-25', 'Christmas Day', null, '2027-12-25', '2027-12-25', true, 'en', 'US');
