-- Meals of a household: its dish-role and cuisine labels, its recipe library (recipes with their
-- steps, ingredients and picture links) and the week plan. Recipes, labels and plans belong to a
-- group directly; steps, ingredients and picture links through their recipe. The policies admit
-- only live members of that group.

create table public.recipe_roles (
  id uuid primary key default gen_random_uuid(),
  group_id uuid not null references public.groups (id) on delete cascade,
  name text not null,
  icon text,
  color text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index recipe_roles_group_idx on public.recipe_roles (group_id, sort_order);

-- Cuisines are labels of the same shape.
create table public.recipe_cuisines (like public.recipe_roles including all excluding indexes);
alter table public.recipe_cuisines
  add primary key (id),
  add constraint recipe_cuisines_group_id_fkey foreign key (group_id) references public.groups (id) on delete cascade;
create index recipe_cuisines_group_idx on public.recipe_cuisines (group_id, sort_order);

create table public.recipes (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  title text not null,
  description text,
  memo text,
  cooking_time_minutes integer check (cooking_time_minutes is null or cooking_time_minutes >= 0),
  servings integer not null default 2,
  role_id uuid references public.recipe_roles (id) on delete set null,
  cuisine_id uuid references public.recipe_cuisines (id) on delete set null,
  source_type text not null default 'original'
    check (source_type in ('original', 'url', 'photo', 'text', 'ai')),
  source_url text,
  is_favorite boolean not null default false,
  last_used_at timestamptz,
  created_by_id uuid references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);
-- In the library's orders as it asks for them (nulls last): a search that matches most titles then
-- walks the household's recipes in order and stops at the page's end instead of sorting them all.
create index recipes_group_updated_idx on public.recipes (group_id, updated_at desc nulls last)
  where deleted_at is null;
create index recipes_group_title_idx on public.recipes (group_id, title) where deleted_at is null;
create index recipes_group_used_idx on public.recipes (group_id, last_used_at desc nulls last)
  where deleted_at is null;

create table public.recipe_steps (
  id uuid primary key,
  recipe_id uuid not null references public.recipes (id) on delete cascade,
  step_number integer not null,
  instruction text not null,
  -- The id of the step picture's app_images row (or, written by older clients, a URL).
  image_url text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index recipe_steps_recipe_idx on public.recipe_steps (recipe_id, step_number);

create table public.recipe_ingredients (
  id uuid primary key,
  recipe_id uuid not null references public.recipes (id) on delete cascade,
  name text not null,
  quantity double precision,
  unit text,
  amount text,
  note text,
  category text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index recipe_ingredients_recipe_idx on public.recipe_ingredients (recipe_id, sort_order);

create table public.recipe_images (
  id uuid primary key,
  recipe_id uuid not null references public.recipes (id) on delete cascade,
  image_id uuid not null references public.app_images (id) on delete cascade,
  sort_order integer not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index recipe_images_recipe_idx on public.recipe_images (recipe_id, sort_order);

create table public.meal_plans (
  id uuid primary key,
  group_id uuid not null references public.groups (id) on delete cascade,
  -- A local calendar day: a date, so that no offset moves a plan to another day.
  date date not null,
  slot text not null check (slot in ('breakfast', 'lunch', 'dinner')),
  -- No cascade: a soft-deleted recipe keeps its plans.
  recipe_id uuid references public.recipes (id) on delete set null,
  memo text,
  sort_order integer not null default 0,
  created_by_id uuid references public.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);
create index meal_plans_group_date_idx on public.meal_plans (group_id, date) where deleted_at is null;

-- True when the recipe lies in a group of the caller.
create or replace function private.is_recipe_member(target_recipe uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (
    select 1 from public.recipes r
    where r.id = target_recipe and private.is_group_member(r.group_id))
$$;
grant execute on function private.is_recipe_member(uuid) to authenticated, service_role;

-- A label named by a recipe must belong to the recipe's group.
create or replace function private.is_meal_label_of_group(role uuid, cuisine uuid, target_group uuid)
returns boolean
language sql stable security definer set search_path = ''
as $$
  select (role is null or exists (select 1 from public.recipe_roles l where l.id = role and l.group_id = target_group))
     and (cuisine is null or exists (select 1 from public.recipe_cuisines l
                                     where l.id = cuisine and l.group_id = target_group))
$$;
grant execute on function private.is_meal_label_of_group(uuid, uuid, uuid) to authenticated, service_role;

-- A recipe named by a plan must belong to the plan's group.
create or replace function private.is_recipe_of_group(recipe uuid, target_group uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select recipe is null or exists (select 1 from public.recipes r where r.id = recipe and r.group_id = target_group)
$$;
grant execute on function private.is_recipe_of_group(uuid, uuid) to authenticated, service_role;

-- A picture linked to a recipe must belong to the recipe's group, and the caller must see it.
create or replace function private.is_image_of_recipe_group(image uuid, target_recipe uuid) returns boolean
language sql stable security definer set search_path = ''
as $$
  select exists (select 1 from public.app_images i join public.recipes r on r.group_id = i.group_id
                 where i.id = image and r.id = target_recipe)
     and not private.is_image_hidden_from_caller(image)
$$;
grant execute on function private.is_image_of_recipe_group(uuid, uuid) to authenticated, service_role;

call private.create_household_policies('recipe_roles', one_policy => true);
call private.create_household_policies('recipe_cuisines', one_policy => true);

-- The library's search reads every live recipe of the household, so the read policy checks the
-- membership once per statement rather than once per row.
call private.create_household_policies('recipes', creator => 'created_by_id',
  read_access => 'group_id in (select private.caller_group_ids())',
  write_check => 'private.is_meal_label_of_group(role_id, cuisine_id, group_id)');

create policy recipe_steps_all on public.recipe_steps for all to authenticated
  using (private.is_recipe_member(recipe_id))
  with check (private.is_recipe_member(recipe_id));
create policy recipe_ingredients_all on public.recipe_ingredients for all to authenticated
  using (private.is_recipe_member(recipe_id))
  with check (private.is_recipe_member(recipe_id));
create policy recipe_images_all on public.recipe_images for all to authenticated
  using (private.is_recipe_member(recipe_id))
  with check (private.is_recipe_member(recipe_id) and private.is_image_of_recipe_group(image_id, recipe_id));

call private.create_household_policies('meal_plans', creator => 'created_by_id',
  write_check => 'private.is_recipe_of_group(recipe_id, group_id)');

-- Makes a recipe's ingredients and steps exactly the given rows, in one transaction: the recipe
-- form saves a recipe's lists through this, so a failure changes nothing (the stored lists stay
-- as they were) and sending the same rows again finishes a save whose answer was lost. Rows are
-- matched by id: a kept row is updated in place, a new one inserted, one left out deleted.
-- `_ingredients`: [{id, name, quantity, unit, amount, note, category, sort_order}];
-- `_steps`: [{id, step_number, instruction, image_url}]. Runs with the caller's rights: the
-- policies apply to every row, and a caller who is not a member of the recipe's household is
-- refused before anything is read.
create or replace function public.replace_recipe_contents(_recipe_id uuid, _ingredients json, _steps json)
returns void
language plpgsql security invoker set search_path = ''
as $$
begin
  if _recipe_id is null or not private.is_recipe_member(_recipe_id) then
    raise exception 'recipe % not found', _recipe_id using errcode = '42501';
  end if;
  if _ingredients is null or json_typeof(_ingredients) <> 'array'
     or _steps is null or json_typeof(_steps) <> 'array' then
    raise exception 'ingredients and steps must be JSON arrays' using errcode = '22023';
  end if;
  if exists (select 1 from json_array_elements(_ingredients) e where e->>'id' is null)
     or exists (select 1 from json_array_elements(_steps) e where e->>'id' is null) then
    raise exception 'every ingredient and step needs an id' using errcode = '22023';
  end if;
  -- An id already used by another recipe is refused rather than moved.
  if exists (select 1 from json_array_elements(_ingredients) e
             join public.recipe_ingredients i on i.id = (e->>'id')::uuid where i.recipe_id <> _recipe_id)
     or exists (select 1 from json_array_elements(_steps) e
                join public.recipe_steps s on s.id = (e->>'id')::uuid where s.recipe_id <> _recipe_id) then
    raise exception 'row belongs to another recipe' using errcode = '23505';
  end if;

  delete from public.recipe_ingredients i
  where i.recipe_id = _recipe_id
    and i.id not in (select (e->>'id')::uuid from json_array_elements(_ingredients) e);
  insert into public.recipe_ingredients as i (id, recipe_id, name, quantity, unit, amount, note, category,
                                              sort_order, created_at, updated_at)
  select (e->>'id')::uuid, _recipe_id, e->>'name', (e->>'quantity')::double precision, e->>'unit', e->>'amount',
         e->>'note', e->>'category', coalesce((e->>'sort_order')::integer, 0), now(), now()
  from json_array_elements(_ingredients) e
  on conflict (id) do update
    set name = excluded.name, quantity = excluded.quantity, unit = excluded.unit, amount = excluded.amount,
        note = excluded.note, category = excluded.category, sort_order = excluded.sort_order,
        updated_at = excluded.updated_at;

  delete from public.recipe_steps s
  where s.recipe_id = _recipe_id
    and s.id not in (select (e->>'id')::uuid from json_array_elements(_steps) e);
  insert into public.recipe_steps as s (id, recipe_id, step_number, instruction, image_url, created_at, updated_at)
  select (e->>'id')::uuid, _recipe_id, (e->>'step_number')::integer, e->>'instruction', e->>'image_url', now(), now()
  from json_array_elements(_steps) e
  on conflict (id) do update
    set step_number = excluded.step_number, instruction = excluded.instruction, image_url = excluded.image_url,
        updated_at = excluded.updated_at;
end
$$;
revoke execute on function public.replace_recipe_contents(uuid, json, json) from public, anon;
grant execute on function public.replace_recipe_contents(uuid, json, json) to authenticated, service_role;
