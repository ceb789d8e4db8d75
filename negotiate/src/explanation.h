// The one line of prose on why a negotiation's answer was chosen, as the quorvel tool's
// --explain prints it, written into a caller's buffer.
#ifndef QUORVEL_NEGOTIATE_SRC_EXPLANATION_H
#define QUORVEL_NEGOTIATE_SRC_EXPLANATION_H

#include <cstddef>
#include <vector>

#include "entity.h"
#include "negotiation.h"
#include "text_sink.h"

namespace quorvelneg {
namespace detail {

// What the explanation names besides the outcome: the key of each range taken (by place), and
// the refused tags in the entity's order.
struct ExplanationContext {
  const Key* keys = nullptr;  // keys[place - 1]
  const std::vector<Index>* refused = nullptr;
};

void writeExplanation(TextSink& out, const Entity& entity, const Outcome& outcome,
                      const ExplanationContext& context);

}  // namespace detail
}  // namespace quorvelneg

#endif  // QUORVEL_NEGOTIATE_SRC_EXPLANATION_H
