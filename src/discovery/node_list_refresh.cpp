#include "discovery/node_list_refresh.h"

#include <string>
#include <vector>

void RefreshNodeList(NodeListView& spareList, NodeListView& nodeList,
                     const NodeRegistry& registry) {
    spareList.DeleteAllItems();
    nodeList.Hide();
    nodeList.DeleteAllItems();
    nodeList.Show();
    std::vector<std::pair<std::string, std::string>> nodes; // name, address
    registry.ForEach(
        [&nodes](const NodeRecord& record) { nodes.emplace_back(record.name, record.address); });
    int position = 0;
    for (const auto& [name, address] : nodes) {
        nodeList.InsertItem(position++, name.c_str(), address.c_str());
    }
}
