-- A row keeps its household on update, in every served table that has one (`group_id`): a member
-- of two households could otherwise move a category, a reward, a schedule or a label of one into
-- the other, where it shows the first household's members and takes its links along. Loaded after
-- every feature's file, so a table added by any of them is guarded too. Each gets the trigger
-- `<table>_household_guard` (kept by the `hosted` profile, as row security by household is the
-- hosted backend's own) unless its file already gave it one.
--
-- A todo is the one row the client moves between the caller's households on purpose (its
-- assignees who do not live there are dropped by `todos_keep_assignees_in_group`); the policies
-- still require the caller to be a member of both.
do $$
declare
  movable constant text[] := array['todos'];
  item record;
begin
  for item in
    select c.relname as tbl
    from pg_attribute a
    join pg_class c on c.oid = a.attrelid
    join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = 'public' and c.relkind in ('r', 'p') and a.attname = 'group_id'
      and a.attnum > 0 and not a.attisdropped
      and not (c.relname = any (movable))
      and not exists (select 1 from pg_trigger t
                      where t.tgrelid = c.oid and t.tgfoid = 'private.row_keeps_group()'::regprocedure)
    order by c.relname
  loop
    execute format('create trigger %I before update on public.%I '
                   'for each row execute function private.row_keeps_group(''group_id'')',
                   item.tbl || '_household_guard', item.tbl);
  end loop;
end
$$;

-- A row without a household of its own (an alert, a rule, a sub-task, a recipe's ingredient or
-- step, a member link) belongs to the household of the row it hangs from. Its parent key changes
-- on update only to a row of that same household: a member of two households could otherwise
-- re-point an alert, a rule or a sub-task at an event, recipe or todo of the other one. Each such
-- table gets `<table>_parent_household_guard` on its foreign keys to tables that have a household
-- (kept by the `hosted` profile with the other household guards). The service role may still move
-- rows, as with `row_keeps_group`.
create or replace function private.household_of_row(parent regclass, row_id uuid) returns uuid
language plpgsql stable security definer set search_path = ''
as $$
declare
  result uuid;
begin
  execute format('select group_id from %s where id = $1', parent) into result using row_id;
  return result;
end
$$;
revoke execute on function private.household_of_row(regclass, uuid) from public, anon;
grant execute on function private.household_of_row(regclass, uuid) to authenticated, service_role;

-- Arguments in pairs: the parent key column and the parent table.
create or replace function private.row_keeps_parent_household() returns trigger
language plpgsql set search_path = ''
as $$
declare
  old_row jsonb := to_jsonb(old);
  new_row jsonb := to_jsonb(new);
  col text;
  parent regclass;
  old_parent uuid;
  new_parent uuid;
begin
  if current_user <> 'authenticated' then
    return new;
  end if;
  for i in 0 .. tg_nargs - 1 by 2 loop
    col := tg_argv[i];
    parent := tg_argv[i + 1]::regclass;
    old_parent := (old_row ->> col)::uuid;
    new_parent := (new_row ->> col)::uuid;
    if new_parent is not null and new_parent is distinct from old_parent
       and private.household_of_row(parent, new_parent)
           is distinct from private.household_of_row(parent, old_parent) then
      raise exception insufficient_privilege
        using message = format('%s of a %s row names a row of its own household', col, tg_table_name);
    end if;
  end loop;
  return new;
end
$$;

do $$
declare
  item record;
begin
  for item in
    select c.relname as tbl,
           array_agg(a.attname || ',' || p.relname order by a.attnum) as pairs
    from pg_constraint k
    join pg_class c on c.oid = k.conrelid
    join pg_namespace n on n.oid = c.relnamespace
    join pg_class p on p.oid = k.confrelid
    join pg_attribute a on a.attrelid = c.oid and a.attnum = k.conkey[1]
    where k.contype = 'f' and n.nspname = 'public' and cardinality(k.conkey) = 1
      and p.relnamespace = n.oid
      -- A row hangs from what its required keys name; an optional reference (a group's avatar, a
      -- support message's sender) is no parent.
      and a.attnotnull
      -- The parent has a household and is found by its id.
      and exists (select 1 from pg_attribute g where g.attrelid = p.oid and g.attname = 'group_id'
                    and not g.attisdropped)
      and exists (select 1 from pg_attribute g where g.attrelid = p.oid and g.attname = 'id'
                    and not g.attisdropped)
      -- The child has none of its own (a row with one keeps it: `<table>_household_guard`).
      and not exists (select 1 from pg_attribute g where g.attrelid = c.oid and g.attname = 'group_id'
                        and not g.attisdropped)
      and c.relkind in ('r', 'p')
    group by c.relname
    order by c.relname
  loop
    execute format('create trigger %I before update on public.%I '
                   'for each row execute function private.row_keeps_parent_household(%s)',
                   item.tbl || '_parent_household_guard', item.tbl,
                   (select string_agg(quote_literal(split_part(x, ',', 1)) || ', '
                                      || quote_literal('public.' || split_part(x, ',', 2)), ', ')
                    from unnest(item.pairs) x));
  end loop;
end
$$;
