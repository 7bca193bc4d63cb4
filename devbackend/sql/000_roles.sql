-- Roles, schemas and helpers the REST gateway relies on.
-- The gateway logs in as `authenticator` and switches, per request and inside its transaction,
-- to `anon`, `authenticated` or `service_role`; row-level security decides what each may see.
do $$
begin
  if not exists (select from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
  if not exists (select from pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit;
  end if;
end
$$;
alter role authenticator password :'authenticator_password';
grant anon, authenticated, service_role to authenticator;

grant usage on schema public to anon, authenticated, service_role;
-- Tables created later are open to signed-in accounts and the service role at the privilege level;
-- their policies decide the rows. Anonymous access is granted table by table.
alter default privileges in schema public grant select, insert, update, delete on tables to authenticated, service_role;
alter default privileges in schema public grant usage, select on sequences to authenticated, service_role;

-- Accounts and the token claims of the current request.
create schema if not exists auth;
grant usage on schema auth to anon, authenticated, service_role;

create or replace function auth.jwt() returns jsonb
language sql stable
as $$ select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb $$;

create or replace function auth.uid() returns uuid
language sql stable
as $$ select nullif(auth.jwt() ->> 'sub', '')::uuid $$;

create or replace function auth.role() returns text
language sql stable
as $$ select nullif(auth.jwt() ->> 'role', '') $$;

create or replace function auth.email() returns text
language sql stable
as $$ select nullif(auth.jwt() ->> 'email', '') $$;

-- Helpers for policies; not exposed through the REST interface (which serves `public` only).
create schema if not exists private;
grant usage on schema private to anon, authenticated, service_role;

-- The household's wall clock and day: households live in Japan time, and the client writes local
-- dates and times in that zone whatever its machine's zone. The server's own zone (and the
-- connection's, which `localtimestamp` and `current_date` follow) plays no part.
--
-- A test run moves the client's clock to a household wall time (KIVELO_TEST_CLOCK); the test start
-- of the stand-in moves this one alike, through the database setting kivelo.household_clock_shift
-- (how far the household's wall clock runs from the real one), so both reckon the same household
-- day and hour whenever the tests run. Unset (every other start), the real clock runs.
create or replace function private.household_clock_shift() returns interval
language sql stable set search_path = ''
as $$ select coalesce(nullif(current_setting('kivelo.household_clock_shift', true), '')::interval, interval '0') $$;

create or replace function private.household_now() returns timestamp
language sql stable set search_path = ''
as $$ select now() at time zone 'Asia/Tokyo' + private.household_clock_shift() $$;

create or replace function private.household_today() returns date
language sql stable set search_path = ''
as $$ select (now() at time zone 'Asia/Tokyo' + private.household_clock_shift())::date $$;

-- A table someone forgets to protect must not be open: every new table in `public` starts with
-- row-level security on (and so with no rows visible until a policy allows them).
create or replace function private.enable_rls_on_new_tables() returns event_trigger
language plpgsql
as $$
declare
  created record;
begin
  for created in
    select * from pg_event_trigger_ddl_commands()
    where command_tag = 'CREATE TABLE' and schema_name = 'public'
  loop
    execute format('alter table %s enable row level security', created.object_identity);
  end loop;
end
$$;

drop event trigger if exists kivelo_enable_rls_on_new_tables;
create event trigger kivelo_enable_rls_on_new_tables on ddl_command_end
  when tag in ('CREATE TABLE')
  execute function private.enable_rls_on_new_tables();
