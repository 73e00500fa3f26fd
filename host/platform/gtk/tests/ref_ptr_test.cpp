// Ownership through ref_ptr, checked on real GObjects and GLib boxes: the count of references
// each step leaves, and that the object ends exactly when the last owner goes.

#include <gtest/gtest.h>

#include <utility>

#include "halvera/gtk/ref_ptr.hpp"

namespace {

using halvera::gtk::adopt;
using halvera::gtk::ref_ptr;
using halvera::gtk::retain;

// Counts how often objects it watches are finalized.
struct finalizations {
    int count = 0;
    void watch(GObject* object) {
        g_object_weak_ref(
            object, [](gpointer self, GObject*) { ++static_cast<finalizations*>(self)->count; }, this);
    }
};

guint references(GObject* object) { return static_cast<guint>(g_atomic_int_get(&object->ref_count)); }

TEST(ref_ptr, adopting_takes_over_the_callers_reference_and_retaining_takes_one_of_its_own) {
    finalizations ended;
    GObject* created = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    ended.watch(created);
    {
        const ref_ptr<GObject> owner = adopt(created);
        EXPECT_EQ(references(created), 1u);
        {
            const ref_ptr<GObject> second = retain(created);
            EXPECT_EQ(references(created), 2u);
        }
        EXPECT_EQ(references(created), 1u);
        EXPECT_EQ(ended.count, 0);
    }
    EXPECT_EQ(ended.count, 1);
}

TEST(ref_ptr, copies_share_moves_hand_over_and_assignment_lets_go_of_the_old_object) {
    finalizations ended;
    GObject* first = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    GObject* second = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    ended.watch(first);
    ended.watch(second);

    ref_ptr<GObject> a = adopt(first);
    ref_ptr<GObject> copy = a;
    EXPECT_EQ(references(first), 2u);
    ref_ptr<GObject> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(references(first), 2u);

    a = adopt(second); // one owner of `first` left: `moved`
    EXPECT_EQ(references(first), 1u);
    const ref_ptr<GObject>& same = a;
    a = same; // assigning an owner to itself keeps the object
    EXPECT_EQ(references(second), 1u);
    moved.reset();
    EXPECT_EQ(ended.count, 1);

    // Released, the reference is the caller's: nothing is given back for it.
    GObject* handed = a.release();
    EXPECT_FALSE(a);
    EXPECT_EQ(references(handed), 1u);
    g_object_unref(handed);
    EXPECT_EQ(ended.count, 2);
}

TEST(ref_ptr, an_adopted_floating_reference_is_sunk_and_owned_like_any_other) {
    finalizations ended;
    GObject* floating = G_OBJECT(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
    ended.watch(floating);
    ASSERT_TRUE(g_object_is_floating(floating));
    {
        const ref_ptr<GObject> owner = adopt(floating);
        EXPECT_FALSE(g_object_is_floating(floating));
        EXPECT_EQ(references(floating), 1u);
    }
    EXPECT_EQ(ended.count, 1);
}

TEST(ref_ptr, a_boxed_type_uses_its_own_reference_functions) {
    static int freed = 0;
    freed = 0;
    static char data[] = "bytes";
    GBytes* bytes = g_bytes_new_with_free_func(
        data, sizeof data, [](gpointer) { ++freed; }, nullptr);
    {
        const ref_ptr<GBytes> owner = adopt(bytes);
        {
            const ref_ptr<GBytes> copy = owner;
            EXPECT_EQ(copy.get(), bytes);
        }
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(g_bytes_get_size(owner.get()), sizeof data);
    }
    EXPECT_EQ(freed, 1);
}

} // namespace
