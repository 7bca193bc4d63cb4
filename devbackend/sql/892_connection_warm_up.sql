-- Run by the gateway once on each of the few connections it opens ahead when it starts, as the
-- service role: the reads whose first run on a connection costs most (planning their queries and
-- loading the catalog entries those use) run once for no household, so the first member to read
-- a month on that connection waits only for the read itself. A read the backend lacks (the
-- "hosted" profile keeps only the functions of a hosted project) is left out.
create or replace function private.warm_up_connection()
returns void
language plpgsql volatile set search_path = ''
as $$
declare
  nobody constant uuid := '00000000-0000-0000-0000-000000000000';
  range_read text;
begin
  foreach range_read in array array['get_calendar_occurrences', 'get_recurring_events_v5'] loop
    if to_regprocedure(format('public.%I(uuid, timestamptz, timestamptz, uuid, integer)', range_read)) is not null then
      execute format('select public.%I($1, $2, $2 + interval ''42 days'', null, 9)', range_read)
        using nobody, now() - interval '7 days';
    end if;
  end loop;
end
$$;
revoke execute on function private.warm_up_connection() from public, anon, authenticated;
grant execute on function private.warm_up_connection() to service_role;
