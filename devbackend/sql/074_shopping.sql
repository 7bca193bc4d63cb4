-- The shopping list of a household: categories, items (with their picture links and an optional
-- link to a stock row), the stock rows themselves and the notification rows a batch insert writes
-- when its author asks to tell the others. Every row belongs to a group directly, and the policies
-- admit only live members of that group.

create table public.shopping_list_todo_categories (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  name text not null,
  sort_order integer not null default 0,
  -- Wall-clock times as the client writes them (no offset).
  created_at timestamp default now(),
  updated_at timestamp default now(),
  deleted_at timestamp,
  created_by_id uuid references public.users (id) on delete set null,
  updated_by_id uuid references public.users (id) on delete set null
);
create index shopping_list_todo_categories_group_idx on public.shopping_list_todo_categories (group_id, sort_order);

-- Stock kept by the household; a completed shopping item linked to a row adds to it.
create table public.inventory_items (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  name text not null,
  quantity integer not null default 0 check (quantity >= 0),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index inventory_items_group_idx on public.inventory_items (group_id);

create table public.shopping_list_todo_items (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  content text not null check (char_length(content) <= 500),
  completed boolean not null default false,
  memo text,
  quantity integer,
  shopping_list_todo_category_id uuid references public.shopping_list_todo_categories (id) on delete set null,
  inventory_item_id uuid references public.inventory_items (id) on delete set null,
  inventory_item_name text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz,
  created_by_id uuid references public.users (id) on delete set null,
  updated_by_id uuid references public.users (id) on delete set null
);
create index shopping_list_todo_items_group_idx on public.shopping_list_todo_items (group_id, created_at desc);
create index shopping_list_todo_items_category_idx on public.shopping_list_todo_items (shopping_list_todo_category_id);

-- A picture link goes with its item; the stored picture and its file stay (the media layer owns
-- them).
alter table public.shopping_list_todo_item_images
  add constraint shopping_list_todo_item_images_item_fkey foreign key (shopping_list_todo_item_id)
  references public.shopping_list_todo_items (id) on delete cascade;

create table public.shopping_list_notifications (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  created_by_id uuid references public.users (id) on delete set null,
  created_at timestamptz not null default now()
);
create index shopping_list_notifications_group_idx on public.shopping_list_notifications (group_id, created_at desc);

-- A category or stock row named by an item must belong to the item's group.
create or replace function private.is_shopping_category_of_group(category uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select category is null or exists (
    select 1 from public.shopping_list_todo_categories c where c.id = category and c.group_id = target_group)
$$;
grant execute on function private.is_shopping_category_of_group(uuid, uuid) to authenticated, service_role;

create or replace function private.is_inventory_item_of_group(item uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select item is null or exists (
    select 1 from public.inventory_items i where i.id = item and i.group_id = target_group)
$$;
grant execute on function private.is_inventory_item_of_group(uuid, uuid) to authenticated, service_role;

create policy shopping_categories_read on public.shopping_list_todo_categories for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy shopping_categories_insert on public.shopping_list_todo_categories for insert to authenticated
  with check (private.is_group_member(group_id)
              and (created_by_id is null or private.is_own_member(created_by_id, group_id))
              and (updated_by_id is null or private.is_own_member(updated_by_id, group_id)));
create policy shopping_categories_update on public.shopping_list_todo_categories for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id));
create policy shopping_categories_delete on public.shopping_list_todo_categories for delete to authenticated
  using (private.is_group_member(group_id));
create trigger shopping_categories_member_ids before update on public.shopping_list_todo_categories
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'created_by_id', 'updated_by_id');

create policy shopping_items_read on public.shopping_list_todo_items for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy shopping_items_insert on public.shopping_list_todo_items for insert to authenticated
  with check (private.is_group_member(group_id)
              and (created_by_id is null or private.is_own_member(created_by_id, group_id))
              and (updated_by_id is null or private.is_own_member(updated_by_id, group_id))
              and private.is_shopping_category_of_group(shopping_list_todo_category_id, group_id)
              and private.is_inventory_item_of_group(inventory_item_id, group_id));
create policy shopping_items_update on public.shopping_list_todo_items for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id)
              and private.is_shopping_category_of_group(shopping_list_todo_category_id, group_id)
              and private.is_inventory_item_of_group(inventory_item_id, group_id));
create policy shopping_items_delete on public.shopping_list_todo_items for delete to authenticated
  using (private.is_group_member(group_id));
create trigger shopping_items_member_ids before update on public.shopping_list_todo_items
  for each row execute function private.member_ids_own_or_unchanged('group_id', 'created_by_id', 'updated_by_id');
create trigger shopping_items_household_guard before update on public.shopping_list_todo_items
  for each row execute function private.row_keeps_group('group_id');

-- A picture link joins an item and a stored picture of one household, both the caller's.
drop policy if exists item_images_all on public.shopping_list_todo_item_images;
create policy item_images_all on public.shopping_list_todo_item_images for all to authenticated
  using (exists (select 1 from public.app_images i where i.id = image_id and private.is_group_member(i.group_id)))
  with check (exists (select 1 from public.app_images i join public.shopping_list_todo_items t
                        on t.id = shopping_list_todo_item_id and t.group_id = i.group_id
                      where i.id = image_id and private.is_group_member(i.group_id)));

create policy inventory_items_read on public.inventory_items for select to authenticated
  using (group_id in (select private.caller_group_ids()));
create policy inventory_items_insert on public.inventory_items for insert to authenticated
  with check (private.is_group_member(group_id));
create policy inventory_items_update on public.inventory_items for update to authenticated
  using (private.is_group_member(group_id))
  with check (private.is_group_member(group_id));
create policy inventory_items_delete on public.inventory_items for delete to authenticated
  using (private.is_group_member(group_id));

-- Written by a member for the group's other members; nobody writes in another member's name.
create policy shopping_notifications_insert on public.shopping_list_notifications for insert to authenticated
  with check (private.is_group_member(group_id)
              and (created_by_id is null or private.is_own_member(created_by_id, group_id)));
create policy shopping_notifications_read on public.shopping_list_notifications for select to authenticated
  using (group_id in (select private.caller_group_ids()));

-- Changes a stock row by `_delta` in one statement, never below 0, and answers the new stock. Two
-- members completing linked items at the same time both count. Runs with the caller's rights, so
-- the policies of inventory_items decide which rows can be changed; a row the caller cannot see
-- is "not found".
create or replace function public.adjust_inventory_quantity(_inventory_item_id uuid, _delta integer)
returns integer
language plpgsql security invoker set search_path = ''
as $$
declare
  result integer;
begin
  update public.inventory_items
     set quantity = greatest(quantity::bigint + _delta, 0)::integer, updated_at = now()
   where id = _inventory_item_id
  returning quantity into result;
  if not found then
    raise exception 'inventory item % not found', _inventory_item_id using errcode = 'P0001';
  end if;
  return result;
end
$$;
revoke execute on function public.adjust_inventory_quantity(uuid, integer) from public, anon;
grant execute on function public.adjust_inventory_quantity(uuid, integer) to authenticated, service_role;

-- Writes the categories' order: the category at position i of `_ids` gets sort_order i. Only the
-- order is written (a name changed meanwhile by another member stays), all in one transaction.
-- Every id must be a category of `_group_id`, which the caller must be a member of.
create or replace function public.reorder_shopping_list_categories(_group_id uuid, _ids uuid[])
returns void
language plpgsql security invoker set search_path = ''
as $$
begin
  if _group_id is null or not private.is_group_member(_group_id) then
    raise exception 'group % not found', _group_id using errcode = '42501';
  end if;
  if exists (select 1 from unnest(_ids) i
             where not exists (select 1 from public.shopping_list_todo_categories c
                               where c.id = i and c.group_id = _group_id)) then
    raise exception 'category not in the group' using errcode = '22023';
  end if;
  update public.shopping_list_todo_categories c
     set sort_order = o.position - 1, updated_at = private.household_now()
    from unnest(_ids) with ordinality as o(id, position)
   where c.id = o.id;
end
$$;
revoke execute on function public.reorder_shopping_list_categories(uuid, uuid[]) from public, anon;
grant execute on function public.reorder_shopping_list_categories(uuid, uuid[]) to authenticated, service_role;
