-- The local auth service's bookkeeping: browser sign-ins in progress (PKCE), signed-in sessions
-- and their refresh tokens. Only the gateway itself (as service_role) reads or writes these tables;
-- authorisation codes and refresh tokens are kept as SHA-256 hashes, never as they were issued.

create table auth.flow_state (
  id uuid primary key default gen_random_uuid(),
  provider text not null,
  code_challenge text not null,
  redirect_to text not null,
  user_id uuid references auth.users (id) on delete cascade,
  auth_code_hash text unique,
  created_at timestamptz not null default now(),
  code_issued_at timestamptz
);

create table auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  provider text not null,
  created_at timestamptz not null default now(),
  refreshed_at timestamptz,
  revoked_at timestamptz
);
create index sessions_user_id_idx on auth.sessions (user_id);

-- A refresh token is used once: refreshing marks it used and issues the next one of its session.
create table auth.refresh_tokens (
  token_hash text primary key,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  created_at timestamptz not null default now(),
  used_at timestamptz
);
create index refresh_tokens_session_id_idx on auth.refresh_tokens (session_id);

grant select, insert, update, delete on auth.flow_state, auth.sessions, auth.refresh_tokens to service_role;

-- Files kept by the storage API (service 'storage', bucket app_images) and by the media worker
-- (service 'media', buckets albums and recipes). The bytes live in the gateway's data folder.
create schema if not exists storage;
grant usage on schema storage to service_role;

create table storage.objects (
  id uuid not null default gen_random_uuid() unique,
  service text not null check (service in ('storage', 'media')),
  bucket_id text not null,
  name text not null,
  owner uuid,
  content_type text not null default 'application/octet-stream',
  cache_control text,
  size bigint not null default 0,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  primary key (service, bucket_id, name)
);

grant select, insert, update, delete on storage.objects to service_role;
