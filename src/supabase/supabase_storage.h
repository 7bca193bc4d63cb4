#pragma once

#include "supabase/storage_bucket.h"

namespace kivelo {

class SupabaseHttp;

// The storage service: from(bucket) gives the files of one bucket.
class SupabaseStorage {
public:
    explicit SupabaseStorage(SupabaseHttp* http) : _http(http) {}

    StorageBucket from(const QString& bucket) const { return StorageBucket(_http, bucket); }

private:
    SupabaseHttp* _http;
};

}  // namespace kivelo
