-- Demo meals: dish-role and cuisine labels, twenty recipes of the Sato family with ingredients,
-- steps and a picture each, one recipe of the Green house (to check that households stay apart),
-- and a planned current week. The plan's days follow today's date, so the demo week is never empty.

insert into public.recipe_roles (id, group_id, name, icon, color, sort_order) values
  ('78100000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Main dish', null, '#E57373', 3),
  ('78100000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'Side dish', null, '#81C784', 2),
  ('78100000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'Soup', null, '#64B5F6', 1),
  ('78100000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', 'Dessert', null, '#FFB74D', 0),
  ('78100000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002', 'Main dish', null, null, 0);

insert into public.recipe_cuisines (id, group_id, name, icon, color, sort_order) values
  ('78200000-0000-4000-8000-000000000001', '10000000-0000-4000-8000-000000000001', 'Japanese', null, null, 3),
  ('78200000-0000-4000-8000-000000000002', '10000000-0000-4000-8000-000000000001', 'Western', null, null, 2),
  ('78200000-0000-4000-8000-000000000003', '10000000-0000-4000-8000-000000000001', 'Chinese', null, null, 1),
  ('78200000-0000-4000-8000-000000000004', '10000000-0000-4000-8000-000000000001', 'Italian', null, null, 0),
  ('78200000-0000-4000-8000-000000000011', '10000000-0000-4000-8000-000000000002', 'Home style', null, null, 0);

-- (n, title, description, minutes, servings, role, cuisine, favourite, days since last use)
create temporary table seed_recipes (n int, title text, description text, minutes int, servings int,
                                     role int, cuisine int, favorite boolean, used int);
insert into seed_recipes values
  (1, 'Chicken teriyaki', 'Sweet and savoury glazed thighs', 25, 2, 1, 1, true, 1),
  (2, 'Miso soup', 'Tofu, wakame and spring onion', 10, 4, 3, 1, true, 0),
  (3, 'Spaghetti carbonara', 'Eggs, cheese and crisp bacon', 20, 2, 1, 4, false, 5),
  (4, 'Mapo tofu', 'Silken tofu in a spicy meat sauce', 20, 3, 1, 3, false, null),
  (5, 'Potato salad', 'Creamy, with cucumber and ham', 30, 4, 2, 2, true, 9),
  (6, 'Beef stew', 'Slow-cooked with red wine', 150, 4, 1, 2, false, 20),
  (7, 'Spinach ohitashi', 'Blanched spinach in dashi', 10, 2, 2, 1, false, null),
  (8, 'Fried rice', 'Egg, ham and spring onion', 15, 2, 1, 3, true, 3),
  (9, 'Minestrone', 'Vegetables and small pasta', 40, 4, 3, 4, false, null),
  (10, 'Pudding', 'Caramel custard pudding', 45, 4, 4, 2, true, 12),
  (11, 'Ginger pork', 'Pork slices in ginger sauce', 15, 2, 1, 1, false, 2),
  (12, 'Caesar salad', null, 15, 2, 2, 2, false, null),
  (13, 'Corn soup', 'Smooth and sweet', 25, 3, 3, 2, false, null),
  (14, 'Gyoza', 'Pan-fried dumplings', 60, 4, 1, 3, true, 30),
  (15, 'Margherita pizza', 'Tomato, mozzarella and basil', 40, 2, 1, 4, false, null),
  (16, 'Hijiki salad', null, 20, 4, 2, 1, false, null),
  (17, 'Egg drop soup', null, 10, 2, 3, 3, false, null),
  (18, 'Matcha ice cream', 'No churn', 20, 6, 4, 1, false, null),
  (19, 'Hamburg steak', 'With demi-glace sauce', 35, 2, 1, 2, true, 6),
  (20, 'Panna cotta', 'With berry sauce', 15, 4, 4, 4, false, null);

insert into public.recipes (id, group_id, title, description, memo, cooking_time_minutes, servings, role_id,
                            cuisine_id, source_type, source_url, is_favorite, last_used_at, created_by_id,
                            created_at, updated_at)
select ('78300000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid,
       '10000000-0000-4000-8000-000000000001', title, description,
       case when n = 1 then 'Use thighs, not breast.' end, minutes, servings,
       ('78100000-0000-4000-8000-' || lpad(role::text, 12, '0'))::uuid,
       ('78200000-0000-4000-8000-' || lpad(cuisine::text, 12, '0'))::uuid,
       case when n = 3 then 'url' else 'original' end,
       case when n = 3 then 'https://example.com/recipes/carbonara' end,
       favorite,
       case when used is not null then now() - make_interval(days => used) end,
       case when n % 2 = 0 then '20000000-0000-4000-8000-000000000002'::uuid
            else '20000000-0000-4000-8000-000000000001'::uuid end,
       timestamptz '2024-06-01T09:00:00Z' + make_interval(days => n),
       timestamptz '2024-07-01T09:00:00Z' + make_interval(days => n)
from seed_recipes;

insert into public.recipes (id, group_id, title, servings, role_id, cuisine_id, created_by_id) values
  ('78300000-0000-4000-8000-000000000101', '10000000-0000-4000-8000-000000000002', 'Green curry', 4,
   '78100000-0000-4000-8000-000000000011', '78200000-0000-4000-8000-000000000011',
   '20000000-0000-4000-8000-000000000011');

-- Five ingredients per recipe: two with quantity and unit (they scale), one free-text amount, one
-- "to taste" and one without an amount.
insert into public.recipe_ingredients (id, recipe_id, name, quantity, unit, amount, sort_order)
select ('78400000-0000-4000-8' || lpad(r.n::text, 3, '0') || '-' || lpad(i::text, 12, '0'))::uuid,
       ('78300000-0000-4000-8000-' || lpad(r.n::text, 12, '0'))::uuid,
       (array['Main ingredient', 'Onion', 'Soy sauce', 'Salt', 'Garnish'])[i],
       case i when 1 then 200 when 2 then 1 end,
       case i when 1 then 'g' when 2 then '個' end,
       case i when 3 then '2 tbsp' when 4 then '適量' end,
       i - 1
from seed_recipes r cross join generate_series(1, 5) i;

insert into public.recipe_steps (id, recipe_id, step_number, instruction, image_url)
select ('78500000-0000-4000-8' || lpad(r.n::text, 3, '0') || '-' || lpad(s::text, 12, '0'))::uuid,
       ('78300000-0000-4000-8000-' || lpad(r.n::text, 12, '0'))::uuid, s,
       (array['Prepare the ingredients.', 'Cook over medium heat until done.', 'Season and serve.'])[s],
       case when s = 2 then ('78600000-0000-4000-8000-' || lpad((100 + r.n)::text, 12, '0')) end
from seed_recipes r cross join generate_series(1, 3) s;

-- Pictures: a main picture per recipe and a picture for each recipe's second step, stored by the
-- media worker in the bucket "recipes" (the bytes ship in devbackend/seed-media/).
insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, uploaded_by_user_id,
                               storage_provider, storage_bucket, r2_object_key, mime_type)
select ('78600000-0000-4000-8000-' || lpad(k::text, 12, '0'))::uuid,
       '10000000-0000-4000-8000-000000000001',
       '10000000-0000-4000-8000-000000000001/78300000-0000-4000-8000-' || lpad(((k - 1) % 100 + 1)::text, 12, '0')
         || '/' || case when k > 100 then 'step' else 'main' end || '.png',
       1024, 'png', '2024-06-01T09:00:00Z', '20000000-0000-4000-8000-000000000001',
       'cloudflare_r2', 'recipes',
       '10000000-0000-4000-8000-000000000001/78300000-0000-4000-8000-' || lpad(((k - 1) % 100 + 1)::text, 12, '0')
         || '/' || case when k > 100 then 'step' else 'main' end || '.png',
       'image/png'
from (select n as k from seed_recipes union all select 100 + n from seed_recipes) pictures;

insert into storage.objects (service, bucket_id, name, content_type, size)
select 'media', 'recipes', i.r2_object_key, 'image/png', i.size
from public.app_images i where i.storage_bucket = 'recipes' and i.id::text like '78600000-%';

insert into public.recipe_images (id, recipe_id, image_id, sort_order)
select ('78700000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid,
       ('78300000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid,
       ('78600000-0000-4000-8000-' || lpad(n::text, 12, '0'))::uuid, 0
from seed_recipes;

-- This week (Monday to Sunday): dinners every day, some breakfasts and lunches, one memo.
insert into public.meal_plans (id, group_id, date, slot, recipe_id, memo, created_by_id)
select ('78800000-0000-4000-8000-' || lpad(p.k::text, 12, '0'))::uuid,
       '10000000-0000-4000-8000-000000000001',
       date_trunc('week', private.household_today())::date + p.day, p.slot,
       case when p.recipe is not null then ('78300000-0000-4000-8000-' || lpad(p.recipe::text, 12, '0'))::uuid end,
       p.memo, '20000000-0000-4000-8000-000000000001'
from (values
  (1, 0, 'dinner', 1, null), (2, 1, 'dinner', 4, null), (3, 2, 'dinner', 6, null),
  (4, 3, 'dinner', 11, null), (5, 4, 'dinner', 14, null), (6, 5, 'dinner', 3, null),
  (7, 6, 'dinner', 19, null), (8, 0, 'breakfast', 2, null), (9, 2, 'breakfast', 8, null),
  (10, 1, 'lunch', 5, null), (11, 5, 'lunch', null, 'Eat out'), (12, 6, 'breakfast', 10, null)
) as p(k, day, slot, recipe, memo);

insert into public.meal_plans (id, group_id, date, slot, recipe_id, created_by_id) values
  ('78800000-0000-4000-8000-000000000101', '10000000-0000-4000-8000-000000000002', private.household_today(), 'dinner',
   '78300000-0000-4000-8000-000000000101', '20000000-0000-4000-8000-000000000011');

drop table seed_recipes;
