// The target that builds a precompiled header the other targets reuse (cmake/orvanta.cmake).
