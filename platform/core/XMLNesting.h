#pragma once

#include <pugixml.hpp>

namespace Platform {

// No file the application reads nests its elements anywhere near this deep. A
// document beyond it is refused whole, so that no walk over a hostile file can
// exhaust a thread's stack.
inline constexpr int maximumXMLNesting = 256;

// Whether some element lies more than `limit` levels below `root` (its children are
// level 1). Walks the tree in document order without recursion and stops at the
// first element too deep.
inline bool isNestedDeeperThan(const pugi::xml_node& root, int limit) {
    int depth = 0;
    pugi::xml_node node = root;
    while (true) {
        if (const pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
        } else {
            while (node != root && !node.next_sibling()) {
                node = node.parent();
                --depth;
            }
            if (node == root) {
                return false;
            }
            node = node.next_sibling();
        }
        if (depth > limit && node.type() == pugi::node_element) {
            return true;
        }
    }
}

} // namespace Platform
