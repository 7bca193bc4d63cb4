-- The household budget: expense and income categories (of the group's book or of one member's
-- personal book), the entries, receipt links, fixed expenses, standing budgets, the group's closing
-- day and the read functions of the budget page. Times are wall-clock local times as the client
-- writes them (no offset), so every budget period bound compares without a zone.

alter table public.groups
  add column closing_date integer check (closing_date between 0 and 31);

create table public.expense_categories (
  id uuid primary key default gen_random_uuid(),
  parent_category_id uuid references public.expense_categories (id) on delete set null,
  group_id uuid not null references public.groups (id) on delete cascade,
  -- null: the group's book; a member id: that member's personal book.
  user_id uuid references public.users (id) on delete cascade,
  name text not null,
  emoji text,
  sort_order integer not null default 0,
  created_at timestamp not null default private.household_now(),
  updated_at timestamp not null default private.household_now(),
  deleted_at timestamp
);
create index expense_categories_group_idx on public.expense_categories (group_id, user_id, sort_order);

-- Income categories have the same shape; their parent is an income category.
create table public.income_categories (like public.expense_categories including all excluding indexes);
alter table public.income_categories
  add primary key (id),
  add constraint income_categories_parent_category_id_fkey
    foreign key (parent_category_id) references public.income_categories (id) on delete set null,
  add constraint income_categories_group_id_fkey
    foreign key (group_id) references public.groups (id) on delete cascade,
  add constraint income_categories_user_id_fkey
    foreign key (user_id) references public.users (id) on delete cascade;
create index income_categories_group_idx on public.income_categories (group_id, user_id, sort_order);

create table public.expenses (
  id uuid primary key default gen_random_uuid(),
  expense_category_id uuid not null references public.expense_categories (id) on delete cascade,
  recorded_by_user_id uuid not null references public.users (id),
  group_id uuid not null references public.groups (id) on delete cascade,
  name text not null,
  date timestamp not null,
  amount double precision not null,
  note text,
  payer_id uuid references public.users (id) on delete set null,
  created_at timestamp not null default private.household_now(),
  updated_at timestamp not null default private.household_now(),
  deleted_at timestamp
);
create index expenses_category_date_idx on public.expenses (expense_category_id, date);
create index expenses_group_date_idx on public.expenses (group_id, date);

-- Links of expenses to stored receipt pictures; they go with their expense.
create table public.expense_images (
  id uuid primary key default gen_random_uuid(),
  expense_id uuid not null references public.expenses (id) on delete cascade,
  image_id uuid not null references public.app_images (id) on delete cascade,
  created_at timestamptz not null default now(),
  unique (expense_id, image_id)
);
create index expense_images_image_idx on public.expense_images (image_id);

create table public.incomes (
  id uuid primary key default gen_random_uuid(),
  income_category_id uuid not null references public.income_categories (id) on delete cascade,
  recorded_by_user_id uuid not null references public.users (id),
  group_id uuid not null references public.groups (id) on delete cascade,
  name text not null,
  date timestamp not null,
  amount double precision not null,
  note text,
  created_at timestamp not null default private.household_now(),
  updated_at timestamp not null default private.household_now(),
  deleted_at timestamp
);
create index incomes_category_date_idx on public.incomes (income_category_id, date);
create index incomes_group_date_idx on public.incomes (group_id, date);

create table public.fixed_expenses (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  user_id uuid references public.users (id) on delete cascade,
  expense_category_id uuid not null references public.expense_categories (id) on delete cascade,
  recorded_by_user_id uuid not null references public.users (id),
  name text not null,
  amount double precision not null,
  day_of_month integer not null check (day_of_month between 1 and 31),
  time_of_day text not null default '09:00:00',
  timezone text not null default 'Asia/Tokyo',
  note text,
  payer_id uuid references public.users (id) on delete set null,
  end_date timestamp,
  created_at timestamp not null default private.household_now(),
  updated_at timestamp not null default private.household_now(),
  deleted_at timestamp
);
create index fixed_expenses_group_idx on public.fixed_expenses (group_id, user_id, day_of_month);

create table public.default_budgets (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  expense_category_id uuid not null references public.expense_categories (id) on delete cascade,
  amount double precision not null,
  created_at timestamp not null default private.household_now(),
  updated_at timestamp not null default private.household_now(),
  user_id uuid references public.users (id) on delete cascade,
  unique (group_id, expense_category_id)
);

-- The book rule: a row of the group's book (no member) is the household's; a row of a personal
-- book is its member's alone, even among the household.
create or replace function private.is_own_book(target_group uuid, member uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select private.is_group_member(target_group)
     and (member is null or private.is_own_member(member, target_group))
$$;
grant execute on function private.is_own_book(uuid, uuid) to authenticated, service_role;

-- True when the category lies in the group and in a book the caller may use.
call private.execute_per_kind(array['expense', 'income'], $function$
  create or replace function private.is_usable_%1$s_category(category uuid, target_group uuid) returns boolean
  language sql stable security definer set search_path = ''
  as $body$
    select exists (select 1 from public.%1$s_categories c
                   where c.id = category and c.group_id = target_group
                     and private.is_own_book(c.group_id, c.user_id))
  $body$;
  grant execute on function private.is_usable_%1$s_category(uuid, uuid) to authenticated, service_role;
$function$);

-- A member named by a row (payer) lives in the row's group.
create or replace function private.is_member_of_group(member uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select member is null or exists (select 1 from public.users u
                                   where u.id = member and u.group_id = target_group and u.deleted_at is null)
$$;
grant execute on function private.is_member_of_group(uuid, uuid) to authenticated, service_role;

create policy expense_categories_all on public.expense_categories for all to authenticated
  using (private.is_own_book(group_id, user_id))
  with check (private.is_own_book(group_id, user_id));
create policy income_categories_all on public.income_categories for all to authenticated
  using (private.is_own_book(group_id, user_id))
  with check (private.is_own_book(group_id, user_id));
create policy default_budgets_all on public.default_budgets for all to authenticated
  using (private.is_own_book(group_id, user_id))
  with check (private.is_own_book(group_id, user_id)
              and private.is_usable_expense_category(expense_category_id, group_id));
create policy fixed_expenses_all on public.fixed_expenses for all to authenticated
  using (private.is_own_book(group_id, user_id))
  with check (private.is_own_book(group_id, user_id)
              and private.is_usable_expense_category(expense_category_id, group_id)
              and private.is_member_of_group(payer_id, group_id));

create policy expenses_read on public.expenses for select to authenticated
  using (private.is_usable_expense_category(expense_category_id, group_id));
create policy expenses_insert on public.expenses for insert to authenticated
  with check (private.is_usable_expense_category(expense_category_id, group_id)
              and private.is_own_member(recorded_by_user_id, group_id)
              and private.is_member_of_group(payer_id, group_id));
create policy expenses_update on public.expenses for update to authenticated
  using (private.is_usable_expense_category(expense_category_id, group_id))
  with check (private.is_usable_expense_category(expense_category_id, group_id)
              and private.is_member_of_group(payer_id, group_id)
              and private.is_member_of_group(recorded_by_user_id, group_id));
create policy expenses_delete on public.expenses for delete to authenticated
  using (private.is_usable_expense_category(expense_category_id, group_id));

create policy incomes_read on public.incomes for select to authenticated
  using (private.is_usable_income_category(income_category_id, group_id));
create policy incomes_insert on public.incomes for insert to authenticated
  with check (private.is_usable_income_category(income_category_id, group_id)
              and private.is_own_member(recorded_by_user_id, group_id));
create policy incomes_update on public.incomes for update to authenticated
  using (private.is_usable_income_category(income_category_id, group_id))
  with check (private.is_usable_income_category(income_category_id, group_id)
              and private.is_member_of_group(recorded_by_user_id, group_id));
create policy incomes_delete on public.incomes for delete to authenticated
  using (private.is_usable_income_category(income_category_id, group_id));

create policy expense_images_all on public.expense_images for all to authenticated
  using (exists (select 1 from public.expenses e where e.id = expense_id
                   and private.is_usable_expense_category(e.expense_category_id, e.group_id)))
  with check (exists (select 1 from public.expenses e join public.app_images i on i.id = image_id
                      where e.id = expense_id and i.group_id = e.group_id
                        and private.is_usable_expense_category(e.expense_category_id, e.group_id)));

-- A category's parent lies in the same book of the same household.
call private.execute_per_kind(array['expense', 'income'], $function$
  create or replace function private.is_%1$s_parent_of_book(parent uuid, target_group uuid, member uuid)
  returns boolean
  language sql stable security definer set search_path = ''
  as $body$
    select parent is null or exists (select 1 from public.%1$s_categories c
                                     where c.id = parent and c.group_id = target_group
                                       and c.user_id is not distinct from member)
  $body$;
  grant execute on function private.is_%1$s_parent_of_book(uuid, uuid, uuid) to authenticated, service_role;
  create policy %1$s_categories_parent on public.%1$s_categories as restrictive for all to authenticated
    using (true)
    with check (parent_category_id is distinct from id
                and private.is_%1$s_parent_of_book(parent_category_id, group_id, user_id));
$function$);

-- The member who recorded an entry is the caller, on insert and whenever it changes: nobody puts a
-- row in another member's name, least of all one of another household.
create policy fixed_expenses_recorder on public.fixed_expenses as restrictive for insert to authenticated
  with check (private.is_own_member(recorded_by_user_id, group_id));
create policy fixed_expenses_recorder_update on public.fixed_expenses as restrictive for update to authenticated
  using (true) with check (private.is_member_of_group(recorded_by_user_id, group_id));
create trigger expenses_member_ids before update on public.expenses
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'recorded_by_user_id');
create trigger incomes_member_ids before update on public.incomes
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'recorded_by_user_id');
create trigger fixed_expenses_member_ids before update on public.fixed_expenses
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'recorded_by_user_id');

-- Amounts and dates are bounded where they are stored: the budget reads sum them for everyone in
-- the household, so one NaN, infinity or year 294276 would break every member's month. A finite
-- amount of at most 1e30 either way (sums of any number of them stay finite; older clients stored
-- amounts beyond the form's own bound, which stay readable); dates from 1900 up to 2200.
alter table public.expenses
  add constraint expenses_amount_bounded check (amount between -1e30 and 1e30),
  add constraint expenses_date_in_range check (date >= '1900-01-01' and date < '2200-01-01');
alter table public.incomes
  add constraint incomes_amount_bounded check (amount between -1e30 and 1e30),
  add constraint incomes_date_in_range check (date >= '1900-01-01' and date < '2200-01-01');
alter table public.fixed_expenses
  add constraint fixed_expenses_amount_bounded check (amount between -1e30 and 1e30),
  add constraint fixed_expenses_end_in_range
    check (end_date is null or (end_date >= '1900-01-01' and end_date < '2200-01-01'));
alter table public.default_budgets
  add constraint default_budgets_amount_bounded check (amount between -1e30 and 1e30);

-- Receipts of a personal book's expense are that member's, like the expense: their stored-image
-- rows (and so the paths a signed URL is asked for) stay hidden from the rest of the household.
-- The hidden receipts of the caller's households are listed once per statement (a hashed sub-plan),
-- is_own_book written out over the caller's member rows, so a read of many pictures costs no
-- function call per picture row; pictures outside the caller's households are not readable at all
-- (app_images_read).
create or replace function private.caller_hidden_receipt_ids() returns setof uuid
language plpgsql stable security definer set search_path = ''
as $$
begin
  return query
    with me as (select u.id, u.group_id from public.users u where u.user_id = auth.uid() and u.deleted_at is null)
    select l.image_id
    from public.app_images i
    join public.expense_images l on l.image_id = i.id
    join public.expenses e on e.id = l.expense_id
    join public.expense_categories c on c.id = e.expense_category_id
    where i.group_id in (select group_id from me)
      and not (c.group_id in (select group_id from me)
               and (c.user_id is null
                    or exists (select 1 from me where me.id = c.user_id and me.group_id = c.group_id)));
end
$$;
grant execute on function private.caller_hidden_receipt_ids() to authenticated, service_role;
create policy app_images_receipt_privacy on public.app_images as restrictive for select to authenticated
  using (id not in (select private.caller_hidden_receipt_ids()));

-- Members set their household's closing day (with its update time), and only that: the grant names
-- those columns, so the policy that admits members' rows cannot be used to rename a household or
-- change its picture.
revoke update on public.groups from authenticated;
grant update (closing_date, updated_at) on public.groups to authenticated;
create policy groups_update_closing_date on public.groups for update to authenticated
  using (private.is_group_member(id))
  with check (private.is_group_member(id));

-- The first instant of the budget period named after the month that starts on `month_start`, for
-- a closing day (null or 0: month end, the calendar month). The period of a month ends on its
-- closing day (clamped to the month's length), so it starts the day after the previous month's
-- closing day, or on the 1st when the previous month is shorter than the closing day. A period
-- runs up to, and not including, the start of the next month's period: consecutive periods meet
-- without a gap, whatever fraction of a second an entry carries.
create or replace function private.household_period_start(month_start date, closing integer) returns timestamp
language sql immutable set search_path = ''
as $$
  select case
    when closing is null or closing = 0 then month_start::timestamp
    when extract(day from month_start - 1)::integer < closing then month_start::timestamp
    else ((month_start - interval '1 month')::date + closing)::timestamp
  end
$$;

-- The first day of the month whose budget period holds `at`.
create or replace function private.household_period_month(at timestamp, closing integer) returns date
language sql immutable set search_path = ''
as $$
  select case
    when at >= private.household_period_start((date_trunc('month', at) + interval '1 month')::date, closing)
      then (date_trunc('month', at) + interval '1 month')::date
    else date_trunc('month', at)::date
  end
$$;

-- May the caller read this book (the group's, or a personal one when `member` is given)? Checked
-- once up front by the read functions, which then read the household's rows directly.
create or replace function private.may_read_book(target_group uuid, member uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select auth.role() = 'service_role'
      or (private.is_group_member(target_group)
          and (member is null or private.is_own_member(member, target_group)))
$$;
grant execute on function private.may_read_book(uuid, uuid) to authenticated, service_role;

-- One row per live expense category of the book with its standing budget and the sum of its
-- expenses in the period. The period's end is its last included second (23:59:59 as the client
-- sends it): every instant before the next second counts, fractions included.
create or replace function public.fetch_monthly_expenses_and_budgets_v3(
  p_start_date timestamp, p_end_date timestamp, p_group_id uuid, p_user_id uuid default null)
returns table (category_id text, category_name text, emoji text, amount double precision,
               total_expense double precision)
language sql stable security definer set search_path = ''
as $$
  select c.id::text, c.name, coalesce(c.emoji, ''), b.amount,
         (select sum(e.amount) from public.expenses e
          where e.expense_category_id = c.id and e.group_id = c.group_id
            and e.date >= p_start_date and e.date < date_trunc('second', p_end_date) + interval '1 second')
  from public.expense_categories c
  left join public.default_budgets b on b.group_id = c.group_id and b.expense_category_id = c.id
  where private.may_read_book(p_group_id, p_user_id)
    and c.group_id = p_group_id and c.user_id is not distinct from p_user_id and c.deleted_at is null
  order by c.sort_order, c.created_at, c.id
$$;

create or replace function public.fetch_monthly_incomes_and_budgets_v3(
  p_start_date timestamp, p_end_date timestamp, p_group_id uuid, p_user_id uuid default null)
returns table (category_id text, category_name text, emoji text, amount double precision,
               total_income double precision)
language sql stable security definer set search_path = ''
as $$
  select c.id::text, c.name, coalesce(c.emoji, ''), null::double precision,
         (select sum(i.amount) from public.incomes i
          where i.income_category_id = c.id and i.group_id = c.group_id
            and i.date >= p_start_date and i.date < date_trunc('second', p_end_date) + interval '1 second')
  from public.income_categories c
  where private.may_read_book(p_group_id, p_user_id)
    and c.group_id = p_group_id and c.user_id is not distinct from p_user_id and c.deleted_at is null
  order by c.sort_order, c.created_at, c.id
$$;

-- Income, expense and net balance per budget period of the book, from the period of its earliest
-- entry up to the current one (or its latest entry's, when later), latest first. `balance_date` is
-- the first day of the month the period is named after.
create or replace function public.fetch_balance_history_v2(
  in_group_id uuid, in_user_id uuid default null, in_closing_date integer default null)
returns table (balance_date timestamp, total_income double precision, total_expense double precision,
               net_balance double precision)
language sql stable security definer set search_path = ''
as $$
  with entries as (
    select e.date, 0::double precision as income, e.amount as expense
    from public.expenses e join public.expense_categories c on c.id = e.expense_category_id
    where e.group_id = in_group_id and c.user_id is not distinct from in_user_id
    union all
    select i.date, i.amount, 0
    from public.incomes i join public.income_categories c on c.id = i.income_category_id
    where i.group_id = in_group_id and c.user_id is not distinct from in_user_id
  ),
  -- A period starts at midnight, so the day of an entry decides its period: the entries are
  -- summed per day first and only the days are mapped to periods (a function call per entry
  -- cost seconds in a book of a few hundred thousand entries).
  by_day as (
    select date_trunc('day', date) as day, sum(income) as income, sum(expense) as expense
    from entries group by 1
  ),
  by_month as (
    select private.household_period_month(day, in_closing_date) as month,
           sum(income) as income, sum(expense) as expense
    from by_day group by 1
  ),
  months as (
    select generate_series(min(month),
                           greatest(max(month), private.household_period_month(private.household_now(), in_closing_date)),
                           interval '1 month')::date as month
    from by_month having count(*) > 0
  )
  select m.month::timestamp, coalesce(b.income, 0), coalesce(b.expense, 0),
         coalesce(b.income, 0) - coalesce(b.expense, 0)
  from months m left join by_month b on b.month = m.month
  where private.may_read_book(in_group_id, in_user_id)
  order by m.month desc
$$;

-- The category's totals of the current budget period and the three before it (by the group's
-- closing day), latest first; a month without entries totals 0.
call private.execute_per_kind(array['expense', 'income'], $function$
  create or replace function public.fetch_past_four_months_%1$ss(p_group_id uuid, p_%1$s_category_id uuid)
  returns table (month timestamp, total_%1$s double precision)
  language sql stable security definer set search_path = ''
  as $body$
    with g as (select closing_date from public.groups where id = p_group_id),
    cat as (select c.id from public.%1$s_categories c
            where c.id = p_%1$s_category_id and c.group_id = p_group_id
              and private.may_read_book(c.group_id, c.user_id)),
    months as (select (private.household_period_month(private.household_now(), (select closing_date from g))
                       - n * interval '1 month')::date as month
               from generate_series(0, 3) n)
    select m.month::timestamp,
           coalesce((select sum(e.amount) from public.%1$ss e
                     where e.%1$s_category_id = cat.id and e.group_id = p_group_id
                       and e.date >= private.household_period_start(m.month, (select closing_date from g))
                       and e.date < private.household_period_start((m.month + interval '1 month')::date,
                                                                   (select closing_date from g))), 0)
    from months m cross join cat
    order by m.month desc
  $body$;
$function$);

revoke execute on function public.fetch_monthly_expenses_and_budgets_v3(timestamp, timestamp, uuid, uuid) from public, anon;
revoke execute on function public.fetch_monthly_incomes_and_budgets_v3(timestamp, timestamp, uuid, uuid) from public, anon;
revoke execute on function public.fetch_balance_history_v2(uuid, uuid, integer) from public, anon;
revoke execute on function public.fetch_past_four_months_expenses(uuid, uuid) from public, anon;
revoke execute on function public.fetch_past_four_months_incomes(uuid, uuid) from public, anon;
grant execute on function public.fetch_monthly_expenses_and_budgets_v3(timestamp, timestamp, uuid, uuid) to authenticated, service_role;
grant execute on function public.fetch_monthly_incomes_and_budgets_v3(timestamp, timestamp, uuid, uuid) to authenticated, service_role;
grant execute on function public.fetch_balance_history_v2(uuid, uuid, integer) to authenticated, service_role;
grant execute on function public.fetch_past_four_months_expenses(uuid, uuid) to authenticated, service_role;
grant execute on function public.fetch_past_four_months_incomes(uuid, uuid) to authenticated, service_role;
