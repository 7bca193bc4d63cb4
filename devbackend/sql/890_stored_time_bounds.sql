-- Every stored instant and day lies from 1900 up to (not including) 2200, in every served table:
-- completion times, change times, recorded, planned and due days alike. The clients read these
-- values into date-times that hold a few thousand years; `infinity` or year 99999 in one row
-- would otherwise make every member's read of that list fail. Loaded after every feature's file,
-- so a column added by any of them is bounded too; columns that already carry a tighter bound
-- (an event's start) keep it beside this one.
do $$
declare
  col record;
  bound text;
begin
  for col in
    select c.relname as tbl, a.attname as col, t.typname as typ
    from pg_attribute a
    join pg_class c on c.oid = a.attrelid
    join pg_namespace n on n.oid = c.relnamespace
    join pg_type t on t.oid = a.atttypid
    where n.nspname = 'public' and c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped
      and t.typname in ('timestamptz', 'timestamp', 'date')
    order by c.relname, a.attnum
  loop
    bound := format('%1$I is null or (%1$I >= %2$L::%3$s and %1$I < %4$L::%3$s)', col.col,
                    case col.typ when 'timestamptz' then '1900-01-01T00:00:00Z' else '1900-01-01' end, col.typ,
                    case col.typ when 'timestamptz' then '2200-01-01T00:00:00Z' else '2200-01-01' end);
    execute format('alter table public.%I add constraint %I check (%s)',
                   col.tbl, left(col.tbl || '_' || col.col, 52) || '_in_years', bound);
  end loop;
end
$$;
