#!/usr/bin/env bash
# Times the reads another member makes once one member has stored what the stand-in's bounds allow
# (devbackend/README.md, "Demo data"; the calendar, the notes, the chores, the todo page and a
# recipe): a throw-away stand-in on free ports, fixtures written as
# the database owner, each read sent through the REST interface as Bob (curl), ROUNDS times.
# Prints one line per case with the answer's size and the slowest and fastest time, and the
# machine's load.
#
#   bench/sql_bounds.sh [ROUNDS]        (default 5)
set -euo pipefail
rounds=${1:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KIVELO_BUILD_DIR:-$root/build}
env_file="$build/sql-bounds-bench.env"
"$root/scripts/backend" start --test --env-file "$env_file" >/dev/null
trap '"$root/scripts/backend" stop --env-file "$env_file" >/dev/null || true' EXIT
set -a
# shellcheck disable=SC1090
. "$env_file"
set +a

group=10000000-0000-4000-8000-000000000001
alice=20000000-0000-4000-8000-000000000001
bob=20000000-0000-4000-8000-000000000002
hana=20000000-0000-4000-8000-000000000003
pochi=20000000-0000-4000-8000-000000000004

sql() { psql "$KIVELO_BACKEND_PG_URI" -X -q -At -v ON_ERROR_STOP=1 "$@"; }
token_of() {
  curl -s -X POST "$KIVELO_BACKEND_URL/test/v1/session" -H "apikey: $KIVELO_BACKEND_ANON_KEY" \
    -H 'Content-Type: application/json' -d "{\"email\":\"$1\"}" |
    python3 -c 'import sys, json; print(json.load(sys.stdin)["access_token"])'
}
bob_token=$(token_of bob@kivelo.test)

# One request: prints "status bytes seconds".
send() {
  local method=$1 path=$2 body=${3:-}
  curl -s -o /dev/null -w '%{http_code} %{size_download} %{time_total}\n' -X "$method" \
    "$KIVELO_BACKEND_URL$path" -H "apikey: $KIVELO_BACKEND_ANON_KEY" -H "Authorization: Bearer $bob_token" \
    -H 'Content-Type: application/json' ${body:+-d "$body"}
}

# Sends the request `rounds` times (after `before`, a shell command run before each) and prints
# the case's line.
measure() {
  local label=$1 before=$2 method=$3 path=$4 body=${5:-}
  local out="" line
  for _ in $(seq "$rounds"); do
    if [ -n "$before" ]; then eval "$before"; fi
    line=$(send "$method" "$path" "$body")
    out+="$line"$'\n'
  done
  printf '%s' "$out" | awk -v label="$label" '
    { if ($1 != 200) bad = bad " " $1; bytes = $2; t = $3 * 1000;
      if (NR == 1 || t < lo) lo = t; if (NR == 1 || t > hi) hi = t }
    END { printf "| %s | %.1f MB | %d–%d ms |%s", label, bytes / 1e6, lo, hi, (bad ? " statuses:" bad : "") }'
  printf ' %s\n' "${6:-— |}"
}

month_start=$(date -u -d "$(date -u +%Y-%m-01) -7 days" +%Y-%m-%dT00:00:00Z)
month_end=$(date -u -d "$(date -u +%Y-%m-01) +35 days" +%Y-%m-%dT00:00:00Z)
month="{\"input_group_id\":\"$group\",\"input_start_date\":\"$month_start\",\"input_end_date\":\"$month_end\",\"input_user_id\":null,\"input_timezone_offset\":9}"
# The same read `rounds` times inside the database, as Bob, without sending the answer: the time
# the function takes (the load of the machine weighs on it less than on the whole request).
# Prints "lo–hi ms |".
in_database() {
  statement_in_database "select octet_length(public.$1('$group'::uuid, date_trunc('month', now()) - interval '7 days',
    date_trunc('month', now()) + interval '35 days', null, 9)::text)"
}
# A statement (`$1`, one value) run `rounds` times inside the database as Bob, without sending
# its answer. Prints "lo–hi ms |".
statement_in_database() {
  sql -v statement="$1" -v rounds="$rounds" 2>&1 <<'SQL' | sed -n 's/.*NOTICE: *//p'
select set_config('request.jwt.claims', '{"sub":"00000000-0000-4000-8000-000000000002","role":"authenticated"}', false),
       set_config('bench.statement', :'statement', false), set_config('bench.rounds', :'rounds', false) \gset
do $$
declare
  lo numeric;
  hi numeric;
  ms numeric;
  t0 timestamptz;
begin
  for i in 1 .. current_setting('bench.rounds')::integer loop
    t0 := clock_timestamp();
    execute current_setting('bench.statement');
    ms := extract(epoch from clock_timestamp() - t0) * 1000;
    lo := least(lo, ms);
    hi := greatest(hi, ms);
  end loop;
  raise notice ' %–% ms |', round(lo), round(hi);
end
$$;
SQL
}
reads_of_month() {
  measure "$1, get_recurring_events_v5" "" POST /rest/v1/rpc/get_recurring_events_v5 "$month" \
    "$(in_database get_recurring_events_v5)"
}

echo "| Case | Answer | Time ($rounds reads) | In the database ($rounds reads) |"
echo "|---|---|---|---|"

# A shared note of 3.5 MB linked to ten daily events; twenty notes of 3.9 MB on the list's first page.
sql <<SQL
insert into public.notes (id, title, content, group_id, created_user_id, updated_at)
select gen_random_uuid(), 'bench long ' || n, repeat('x', case when n = 0 then 3500000 else 3900000 end),
       '$group', '$alice', now() + interval '1 year' + n * interval '1 second'
from generate_series(0, 20) n;
insert into public.events (title, start_datetime, end_datetime, color, group_id, created_user_id)
select 'bench linked', now() - interval '60 days' - n * interval '1 day',
       now() - interval '60 days' - n * interval '1 day' + interval '1 hour', '8BC34A', '$group', '$alice'
from generate_series(1, 10) n;
insert into public.event_recurrences (event_id, recurrence_type)
select id, 'daily' from public.events where title = 'bench linked';
insert into public.event_notes (event_id, note_id)
select e.id, n.id from public.events e, public.notes n where e.title = 'bench linked' and n.title = 'bench long 0';
SQL
reads_of_month "a 3.5 MB note linked to 10 daily events"
measure "20 notes of 3.9 MB, get_notes_with_folder_v2" "" POST /rest/v1/rpc/get_notes_with_folder_v2 \
  "{\"p_folder_id\":null,\"p_group_id\":\"$group\",\"p_offset\":0}"
sql -c "delete from public.events where title = 'bench linked'; delete from public.notes where title like 'bench long %';"

# The fullest calendar two members make: each 30 daily series and 20 events on every day of the
# six weeks; first with short texts, then with every text at its bound (title 500, description
# 2,000, place 500 characters). The demo's own events of the household go first.
calendar() {
  local title_pad=$1 description=$2 place=$3 members=$4
  sql -v title_pad="$title_pad" -v description="$description" -v place="$place" <<SQL
delete from public.events where group_id = '$group';
insert into public.events (title, description, location, start_datetime, end_datetime, color, group_id, created_user_id)
select left('series ' || n || :'title_pad', 500), nullif(:'description', ''), nullif(:'place', ''),
       date_trunc('day', now()) - interval '90 days' - n * interval '1 day',
       date_trunc('day', now()) - interval '90 days' - n * interval '1 day' + interval '1 hour', '8BC34A', '$group', m
from generate_series(1, 30) n, unnest(array[$members]::uuid[]) m
limit 100;
insert into public.event_recurrences (event_id, recurrence_type)
select id, 'daily' from public.events where group_id = '$group';
-- Each member's 20 events on every day of the range, as far as the household's 60 a day reach
-- (the series start on days long before the range).
insert into public.events (title, description, location, start_datetime, end_datetime, color, group_id, created_user_id)
select left('day ' || n || :'title_pad', 500), nullif(:'description', ''), nullif(:'place', ''),
       d::timestamp at time zone 'Asia/Tokyo' + n * interval '5 minutes',
       d::timestamp at time zone 'Asia/Tokyo' + n * interval '5 minutes' + interval '1 hour', '8BC34A', '$group', m.member
from generate_series(date_trunc('month', now())::date - 8, date_trunc('month', now())::date + 35, interval '1 day') d,
     unnest(array[$members]::uuid[]) with ordinality m(member, k),
     generate_series(1, 20) n
where m.k <= 3;
SQL
}
pad() { head -c "$1" /dev/zero | tr '\0' "$2"; }
two="'$alice', '$bob'"
calendar "" "" "" "$two"
reads_of_month "two members' fullest calendar"
calendar "$(pad 500 t)" "$(pad 2000 d)" "$(pad 500 l)" "$two"
reads_of_month "two members' fullest calendar, title, description and place at their bounds"
# Then everything else each event may carry that the reads send: its other texts at their bounds
# (colour code 32, the ids of a calendar it came from 1,024), its 10 alerts, both members joined,
# and 10 linked notes whose titles are at their bound.
sql -v color="$(pad 32 c)" -v external="$(pad 1024 x)" -v note_title="$(pad 500 n)" <<SQL
update public.events set color = :'color', external_event_id = :'external', external_calendar_id = :'external'
where group_id = '$group';
insert into public.event_alerts (event_id, alert_time)
select e.id, a * 5 from public.events e, generate_series(0, 9) a where e.group_id = '$group';
insert into public.event_users (event_id, user_id)
select e.id, m from public.events e, unnest(array[$two]::uuid[]) m where e.group_id = '$group';
insert into public.notes (id, title, content, group_id, created_user_id)
select gen_random_uuid(), left('bench linked ' || n || :'note_title', 500), 'x', '$group', '$alice'
from generate_series(1, 10) n;
insert into public.event_notes (event_id, note_id)
select e.id, n.id from public.events e, public.notes n where e.group_id = '$group' and n.title like 'bench linked %';
SQL
reads_of_month "the same, with every text the reads send at its bound, 10 alerts, both members and 10 linked notes on each event"
sql -c "delete from public.events where group_id = '$group'; delete from public.notes where title like 'bench linked %';"
calendar "" "" "" "'$alice', '$bob', '$hana', '$pochi'"
reads_of_month "the household's fullest calendar (four members)"

# The schedule catch-up: the household's 200 schedules, each on every day of the month and
# assigned to every member, last expanded 60 days ago; the first read after that gap, then the
# reads until every chore of the five weeks is made.
schedules() {
  sql <<SQL
delete from public.chore_schedules where group_id = '$group';
set session_replication_role = replica;
insert into public.chore_schedules (id, group_id, title, description, points, recurrence_type, monthly_days,
                                    assigned_to_all, created_by)
select gen_random_uuid(), '$group', left('bench ' || n || repeat('t', 500), 500), repeat('d', 2000), 10, 'monthly',
       array(select generate_series(1, 31)), false, (array['$alice', '$bob', '$hana', '$pochi']::uuid[])[n % 4 + 1]
from generate_series(1, 200) n;
insert into public.chore_schedule_assignees (schedule_id, user_id)
select s.id, u.id from public.chore_schedules s join public.users u on u.group_id = s.group_id and u.deleted_at is null
where s.group_id = '$group';
insert into private.chore_schedule_expansions (schedule_id, expanded_through)
select id, private.household_today() - 60 from public.chore_schedules where group_id = '$group';
set session_replication_role = origin;
SQL
}
measure "200 schedules after a 60-day gap, the first read of the chores" "schedules" \
  GET "/rest/v1/chores?select=id&limit=1"
schedules
catch_up=""
for n in $(seq 1 12); do
  catch_up+="$(send GET "/rest/v1/chores?select=id&limit=1" | awk '{ printf "%d", $3 * 1000 }') "
  if [ "$(sql -c "select count(*) from public.chores where schedule_id is not null and group_id = '$group'
                  and due_date >= private.household_today()")" -ge 7000 ]; then break; fi
done
echo "| 200 schedules after a 60-day gap: the reads until all 7,000 chores are made | — | ${catch_up% }ms |"

# The issue's widest schedules: 200 daily schedules, title and description at their bounds, four
# members each, covered through five weeks ago (7,000 chores and 28,000 links to make); the reads
# until all are made, then the chore page's read of every pending chore and the client's table
# read of them (the hosted profile's way).
sql <<SQL
delete from public.chore_schedules where group_id = '$group';
set session_replication_role = replica;
insert into public.chore_schedules (id, group_id, title, description, points, recurrence_type, recurrence_interval,
                                    assigned_to_all, created_by)
select gen_random_uuid(), '$group', left('bench ' || n || repeat('t', 500), 500), repeat('d', 2000), 10, 'daily', 1,
       false, (array['$alice', '$bob', '$hana', '$pochi']::uuid[])[n % 4 + 1]
from generate_series(1, 200) n;
insert into public.chore_schedule_assignees (schedule_id, user_id)
select s.id, m from public.chore_schedules s, unnest(array['$alice', '$bob', '$hana', '$pochi']::uuid[]) m
where s.group_id = '$group';
insert into private.chore_schedule_expansions (schedule_id, expanded_through)
select id, private.household_today() - 36 from public.chore_schedules where group_id = '$group';
set session_replication_role = origin;
SQL
catch_up=""
for n in $(seq 1 12); do
  catch_up+="$(send GET "/rest/v1/chores?select=id&limit=1" | awk '{ printf "%d", $3 * 1000 }') "
  if [ "$(sql -c "select count(*) from public.chores where schedule_id is not null and group_id = '$group'
                  and due_date >= private.household_today()")" -ge 7000 ]; then break; fi
done
echo "| 200 daily schedules at their text bounds, four members each, after a five-week gap: the reads until all 7,000 chores are made | — | ${catch_up% }ms |"
today=$(sql -c "select private.household_today()")
chore_select='*,category:chore_categories(*),completed_by_user:users!chores_completed_by_fkey(*),assignees:chore_assignees(*,user:users(*))'
measure "the same, once made: every pending chore read from the table (the chore page)" "" \
  GET "/rest/v1/chores?select=$chore_select&status=eq.pending&order=due_date.asc.nullslast"
sql -c "delete from public.chore_schedules where group_id = '$group';"

# The fullest todo page: the household's 3,000 todos, each with its title (500), description
# (2,000) and category name (500) at their bounds and four members assigned, and its 10,000
# sub-tasks of 500 characters (100 todos of 100).
sql <<SQL
delete from public.todos where group_id = '$group';
insert into public.todo_categories (id, name, group_id) values ('7e700000-0000-4000-8000-000000000001', repeat('c', 500), '$group');
insert into public.todos (id, title, description, group_id, created_user_id, category_id)
select gen_random_uuid(), left('bench ' || n || repeat('t', 500), 500), repeat('d', 2000), '$group', '$alice',
       '7e700000-0000-4000-8000-000000000001'
from generate_series(1, 3000) n;
insert into public.todo_assignees (todo_id, user_id)
select t.id, m from public.todos t, unnest(array['$alice', '$bob', '$hana', '$pochi']::uuid[]) m where t.group_id = '$group';
insert into public.todo_subtasks (id, todo_id, title, sort_order)
select gen_random_uuid(), t.id, repeat('s', 500), k
from (select id from public.todos where group_id = '$group' order by id limit 100) t, generate_series(1, 100) k;
SQL
measure "the household's 3,000 todos and 10,000 sub-tasks, every text at its bound: fetch_todo_by_date_v3" "" \
  POST /rest/v1/rpc/fetch_todo_by_date_v3 "{\"_group_id\":\"$group\"}" \
  "$(statement_in_database "select sum(octet_length(x::text)) from public.fetch_todo_by_date_v3('$group') x")"
sql -c "delete from public.todos where group_id = '$group'; delete from public.todo_categories where id = '7e700000-0000-4000-8000-000000000001';"

# A recipe at its bounds, opened as the client opens it (the recipe, its steps, its ingredients):
# 100 ingredients with every text at its bound (name 500, unit, amount, note and category 2,000)
# and 100 steps (instruction and picture 2,000).
recipe=7e700000-0000-4000-8000-000000000002
sql <<SQL
insert into public.recipes (id, group_id, title, description, memo) values
  ('$recipe', '$group', repeat('r', 500), repeat('d', 2000), repeat('m', 2000));
insert into public.recipe_ingredients (id, recipe_id, name, unit, amount, note, category, sort_order)
select gen_random_uuid(), '$recipe', repeat('n', 500), repeat('u', 2000), repeat('a', 2000), repeat('o', 2000),
       repeat('c', 2000), n from generate_series(1, 100) n;
insert into public.recipe_steps (id, recipe_id, step_number, instruction, image_url)
select gen_random_uuid(), '$recipe', n, repeat('i', 2000), repeat('p', 2000) from generate_series(1, 100) n;
SQL
measure "a recipe of 100 ingredients at their bounds: its ingredients" "" GET \
  "/rest/v1/recipe_ingredients?select=*&recipe_id=eq.$recipe&order=sort_order.asc"
measure "the same recipe's 100 steps at their bounds" "" GET \
  "/rest/v1/recipe_steps?select=*&recipe_id=eq.$recipe&order=step_number.asc"
sql -c "delete from public.recipes where id = '$recipe';"

echo
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores, $(date -u '+%d %B %Y %H:%M UTC')"
