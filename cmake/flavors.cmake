# Configuration by flavour. The values are build settings, never code defaults.
# The dev set points at the local backend stand-in (devbackend/) and is committed;
# the prod set is supplied on the command line (-DKIVELO_PROD_SUPABASE_URL=... and so on)
# or through an initial cache file that is never committed.

set(KIVELO_DEV_SUPABASE_URL "http://127.0.0.1:54321" CACHE STRING "dev backend project URL")
# Signed with the stand-in's own development secret; it grants only the anon role there.
set(KIVELO_DEV_SUPABASE_ANON_KEY "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJleHAiOjIwODAwMDAwMDAsImlhdCI6MTc2NTAwMDAwMCwiaXNzIjoia2l2ZWxvLWRldmJhY2tlbmQiLCJyb2xlIjoiYW5vbiJ9.ecbxCsCVMvj4OpuqloDYLRqJl44ic9BxOQlfOvo4u8g" CACHE STRING "dev backend anonymous key")
set(KIVELO_DEV_R2_WORKER_URL "http://127.0.0.1:54321" CACHE STRING "dev media worker URL")

set(KIVELO_PROD_SUPABASE_URL "" CACHE STRING "prod backend project URL (supplied at build time)")
set(KIVELO_PROD_SUPABASE_ANON_KEY "" CACHE STRING "prod backend anonymous key (supplied at build time)")
set(KIVELO_PROD_R2_WORKER_URL "" CACHE STRING "prod media worker URL (supplied at build time)")

set(KIVELO_GA4_MEASUREMENT_ID "G-KIVELODEV0" CACHE STRING "analytics measurement id (both flavours)")
set(KIVELO_GA4_API_SECRET "devStandInApiSecret_00" CACHE STRING "analytics API secret (both flavours)")
set(KIVELO_GA4_ENDPOINT "http://127.0.0.1:54321/mp/collect" CACHE STRING "analytics collect endpoint")
set(KIVELO_RELEASE_FEED_URL "http://127.0.0.1:54321/releases/appcast.xml" CACHE STRING "release feed (appcast) URL")
# Base64 Ed25519 public key that downloaded updates must be signed with. Empty: every update is
# refused. Only the public half is ever a build setting; the signing key stays with the release.
set(KIVELO_UPDATE_PUBLIC_KEY "" CACHE STRING "Ed25519 public key (base64) for signed updates")
set(KIVELO_APP_STORE_URL "https://apps.apple.com/app/kivelo" CACHE STRING "store link shown on the login page")
set(KIVELO_PLAY_STORE_URL "https://play.google.com/store/apps/details?id=app.kivelo" CACHE STRING "store link shown on the login page")

# A development build may start in dev; a release build always starts in prod.
set(KIVELO_START_FLAVOR "dev" CACHE STRING "flavour the client starts in for development builds (dev or prod)")
set_property(CACHE KIVELO_START_FLAVOR PROPERTY STRINGS dev prod)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(KIVELO_EFFECTIVE_START_FLAVOR "prod")
else()
  set(KIVELO_EFFECTIVE_START_FLAVOR "${KIVELO_START_FLAVOR}")
endif()
if(KIVELO_EFFECTIVE_START_FLAVOR STREQUAL "prod" AND
   (KIVELO_PROD_SUPABASE_URL STREQUAL "" OR KIVELO_PROD_SUPABASE_ANON_KEY STREQUAL "" OR KIVELO_PROD_R2_WORKER_URL STREQUAL ""))
  message(WARNING "Starting in prod, but the prod flavour settings are empty; supply KIVELO_PROD_* at configure time.")
endif()

configure_file("${PROJECT_SOURCE_DIR}/cmake/build_config.h.in" "${PROJECT_BINARY_DIR}/src/foundation/build_config.h" @ONLY)
