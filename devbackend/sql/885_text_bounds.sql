-- Every free text a member writes into a served table has a length bound, because every other
-- member's reads send it, many rows at once (a month of a calendar repeats an event's texts in each
-- of its occurrences): names, titles, labels and places at most 500 characters, colour codes
-- (`color`: six hex digits, as several clients write them) at most 32, an event's ids in a calendar
-- it was taken from (`external_event_id`, `external_calendar_id`) at most 1,024 (the longest id
-- such calendars give), descriptions, memos, notes, comments and every other text at most 2,000.
-- The client's own input bounds lie within these (a shopping item 500 and its memo 2,000, a mood's
-- diary 500, a recipe memo 500). A note's content keeps the size a real note needs (a long document
-- with its formatting): the request body bound (4 MB) holds it, and only opening the note sends it
-- (the note list and the notes an event embeds leave it out). Columns that carry a bound of their
-- own (a shopping item's text, a support message) keep that one.
--
-- A trigger per table (`<table>_texts_bounded`), added after every feature's file so a column added
-- by any of them is bounded too. Only a value that is written is checked: a row stored before a
-- bound existed can still be changed in its other columns. Refused as a client error (23514,
-- answered 400) naming the column and its bound.
create or replace function private.texts_bounded() returns trigger
language plpgsql set search_path = ''
as $$
declare
  new_row jsonb := to_jsonb(new);
  old_row jsonb := case when tg_op = 'UPDATE' then to_jsonb(old) end;
  col text;
  bound integer;
begin
  for i in 0 .. tg_nargs - 1 loop
    col := split_part(tg_argv[i], ':', 1);
    bound := split_part(tg_argv[i], ':', 2)::integer;
    if char_length(new_row ->> col) > bound
       and (old_row is null or (new_row -> col) is distinct from (old_row -> col)) then
      raise exception '% of % holds at most % characters', col, tg_table_name, bound using errcode = '23514';
    end if;
  end loop;
  return new;
end
$$;

do $$
declare
  short_texts constant text[] := array['title', 'name', 'label', 'location', 'reward_title', 'category_name',
                                       'inventory_item_name'];
  codes constant text[] := array['color'];
  foreign_ids constant text[] := array['external_event_id', 'external_calendar_id'];
  unbounded constant text[] := array['notes.content'];
  item record;
begin
  for item in
    select c.relname as tbl,
           array_agg(a.attname || ':' || case when a.attname = any (codes) then 32
                                              when a.attname = any (foreign_ids) then 1024
                                              when a.attname = any (short_texts) then 500
                                              else 2000 end
                     order by a.attnum) as specs
    from pg_attribute a
    join pg_class c on c.oid = a.attrelid
    join pg_namespace n on n.oid = c.relnamespace
    join pg_type t on t.oid = a.atttypid
    where n.nspname = 'public' and c.relkind in ('r', 'p') and a.attnum > 0 and not a.attisdropped
      and t.typname in ('text', 'varchar', 'bpchar')
      and not (c.relname || '.' || a.attname = any (unbounded))
      -- A bound of the column's own (char_length(col) <= n in a check constraint) stays the one.
      and not exists (select 1 from pg_constraint k
                      where k.conrelid = c.oid and k.contype = 'c' and a.attnum = any (k.conkey)
                        and pg_get_constraintdef(k.oid) ~ 'char_length')
    group by c.relname
    order by c.relname
  loop
    execute format('create trigger %I before insert or update on public.%I '
                   'for each row execute function private.texts_bounded(%s)',
                   item.tbl || '_texts_bounded', item.tbl,
                   (select string_agg(quote_literal(s), ', ') from unnest(item.specs) s));
  end loop;
end
$$;
