#include "numerics/RunningMedianFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/Host.h"

namespace numerics {

namespace {

// One window value. The list is ordered by (value ascending, stamp descending): the stamp is a
// strict tie-break that puts a newer value before older equal ones and makes every key distinct,
// so that checkpoint ranks can be kept by key comparisons alone.
struct Node {
    float value;
    uint64_t stamp;
    Node* next;
    Node* prev;
};

inline bool Less(float v1, uint64_t s1, float v2, uint64_t s2)
{
    return v1 < v2 || (v1 == v2 && s1 > s2);
}
inline bool Less(const Node* a, float v, uint64_t s) { return Less(a->value, a->stamp, v, s); }
inline bool Greater(const Node* a, float v, uint64_t s) { return Less(v, s, a->value, a->stamp); }

struct SortedWindow {
    Node* nodes = nullptr;       // by ring position: node i % window holds sample i
    Node* head = nullptr;        // smallest
    Node** checks = nullptr;     // checks[c] is the node of rank c * stride
    unsigned window = 0, stride = 1, nChecks = 0;

    float Median() const
    {
        const unsigned rank = window % 2 ? (window + 1) / 2 - 1 : window / 2 - 1;
        const Node* p = checks[rank / stride];
        for (unsigned k = rank % stride; k > 0; --k)
            p = p->next;
        return window % 2 ? p->value : (p->value + p->next->value) / 2.0f;
    }

    // Gives node the new value and moves it to its sorted place, keeping each checkpoint's rank.
    void Replace(Node* node, float v, uint64_t stamp)
    {
        const float oldValue = node->value;
        const uint64_t oldStamp = node->stamp;

        // The last checkpoint below the new key (ignoring the moving node itself) starts the walk.
        const auto firstNotBelow = std::partition_point(
            checks, checks + nChecks, [&](const Node* c) { return Less(c, v, stamp); });
        Node* before = firstNotBelow == checks ? nullptr : *(firstNotBelow - 1);
        if (before == node)
            before = node->prev;
        for (Node* cur = before ? before->next : head; cur && (cur == node || Less(cur, v, stamp));
             cur = cur->next)
            if (cur != node)
                before = cur;

        // Keep every checkpoint at its rank, using the links as they are before the move. Only the
        // checkpoints between the old and the new key shift; they are contiguous, keys ascending.
        auto firstAtOrAbove = [&](float kv, uint64_t ks) {
            return std::partition_point(checks, checks + nChecks,
                                        [&](const Node* c) { return Less(c, kv, ks); });
        };
        auto firstAbove = [&](float kv, uint64_t ks) {
            return std::partition_point(checks, checks + nChecks,
                                        [&](const Node* c) { return !Greater(c, kv, ks); });
        };
        if (Less(oldValue, oldStamp, v, stamp)) {
            // Moving up: checkpoints on keys in [old, new) take the next node, or the moved one.
            Node** last = firstAtOrAbove(v, stamp);
            for (Node** c = firstAtOrAbove(oldValue, oldStamp); c < last; ++c) {
                Node* n = (*c)->next;
                *c = (!n || Greater(n, v, stamp)) ? node : n;
            }
        } else {
            // Moving down: checkpoints on keys in (new, old] take the previous node, or the moved one.
            Node** last = firstAbove(oldValue, oldStamp);
            for (Node** c = firstAbove(v, stamp); c < last; ++c) {
                Node* p = (*c)->prev;
                *c = (!p || Less(p, v, stamp)) ? node : p;
            }
        }

        // Unlink and relink after `before` (at the head when null).
        (node->prev ? node->prev->next : head) = node->next;
        if (node->next)
            node->next->prev = node->prev;
        node->value = v;
        node->stamp = stamp;
        node->prev = before;
        node->next = before ? before->next : head;
        if (node->next)
            node->next->prev = node;
        (before ? before->next : head) = node;
    }
};

}  // namespace

void RunningMedianFilter(const float* data, unsigned length, unsigned window, float* out)
{
    if (window == 0 || window > length)
        return;

    SortedWindow w;
    w.window = window;
    w.stride = static_cast<unsigned>(std::sqrt(static_cast<double>(window)));
    while (static_cast<uint64_t>(w.stride) * w.stride > window)   // guard the square root's rounding
        --w.stride;
    while (static_cast<uint64_t>(w.stride + 1) * (w.stride + 1) <= window)
        ++w.stride;
    w.nChecks = window / w.stride;

    std::unique_ptr<Node*[]> checks(new (std::nothrow) Node*[w.nChecks]);
    if (!checks) {
        Host().Trace("Could not allocate storage for checks4shift\n");
        return;
    }
    std::unique_ptr<Node[]> nodes(new (std::nothrow) Node[window]);
    if (!nodes) {
        Host().Trace("Could not create node \n");
        return;
    }
    w.checks = checks.get();
    w.nodes = nodes.get();

    // First window: sort by value, earlier index first among equals (a larger stamp sorts first).
    std::unique_ptr<unsigned[]> idx(new (std::nothrow) unsigned[window]);
    if (!idx) {
        Host().Trace("Could not create node \n");
        return;
    }
    for (unsigned i = 0; i < window; ++i) {
        idx[i] = i;
        w.nodes[i] = Node{data[i], static_cast<uint64_t>(window - 1 - i), nullptr, nullptr};
    }
    std::sort(idx.get(), idx.get() + window, [&](unsigned a, unsigned b) {
        return Less(w.nodes[a].value, w.nodes[a].stamp, w.nodes[b].value, w.nodes[b].stamp);
    });
    for (unsigned k = 0; k < window; ++k) {
        Node* p = &w.nodes[idx[k]];
        p->prev = k > 0 ? &w.nodes[idx[k - 1]] : nullptr;
        p->next = k + 1 < window ? &w.nodes[idx[k + 1]] : nullptr;
        if (k % w.stride == 0 && k / w.stride < w.nChecks)
            w.checks[k / w.stride] = p;
    }
    w.head = &w.nodes[idx[0]];
    out[0] = w.Median();

    uint64_t stamp = window;
    for (unsigned i = window; i < length; ++i) {
        w.Replace(&w.nodes[i % window], data[i], stamp++);
        out[i - window + 1] = w.Median();
    }
}

}  // namespace numerics
