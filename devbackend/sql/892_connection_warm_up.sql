-- Run by the gateway once on each of the few connections it opens ahead when it starts, as the
-- service role: the reads whose first run on a connection costs most (planning their queries and
-- loading the catalog entries those use) run once for no household, so the first member to read
-- a month on that connection waits only for the read itself. A read the backend lacks (the
-- "hosted" profile keeps only the functions of a hosted project) is left out. A busy month's
-- answer is then built once from made-up rows: a backend's memory grows from nothing with its
-- first large answers, and until it had, a month's read took half again as long (80-110 ms against
-- 45-50 ms on a connection that had built one).
create or replace function private.warm_up_connection()
returns void
language plpgsql volatile set search_path = ''
as $$
declare
  nobody constant uuid := '00000000-0000-0000-0000-000000000000';
  range_read text;
begin
  foreach range_read in array array['get_recurring_events_v5'] loop
    if to_regprocedure(format('public.%I(uuid, timestamptz, timestamptz, uuid, integer)', range_read)) is not null then
      execute format('select public.%I($1, $2, $2 + interval ''42 days'', null, 9)', range_read)
        using nobody, now() - interval '7 days';
    end if;
  end loop;
  perform length(json_agg(json_build_object('id', gen_random_uuid(), 'title', 'Event ' || n,
                                            'start', now() + n * interval '1 hour',
                                            'end', now() + n * interval '2 hours', 'note', md5(n::text))
                          order by n)::text)
  from generate_series(1, 20000) n;
end
$$;
revoke execute on function private.warm_up_connection() from public, anon, authenticated;
grant execute on function private.warm_up_connection() to service_role;
