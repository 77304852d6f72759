#pragma once

namespace orvanta {

// One callable made of several lambdas, for `std::visit` over a variant: each alternative goes to the lambda
// that takes it. Given one lambda per alternative and no generic fallback, a new alternative without its
// lambda fails to compile.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace orvanta
