-- Loaded by `scripts/backend start --demo` only (never for the tests, whose chore counts are
-- exact): the demo's schedules then make their chores on the days they name, from the household's
-- today on, as the hosted backend's do. The seed's own chores of those schedules stay; a day that
-- has one gets no second.
update private.chore_schedule_expansions
set expanded_through = private.household_today() - 1
where expanded_through = 'infinity';
