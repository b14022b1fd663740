# Search and the category picker: the category file's rules in bwcore, the
# dialog and the operation in bwapp.
bw_sources(
  CORE CategoryTree.h CategoryTree.cpp
  APP Category.h Category.cpp Search.h Search.cpp
)
