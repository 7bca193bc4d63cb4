// Compiles kivelo_pch.h once; every layer and test reuses the result.
