# Picture comparison shared by the render tests: how many pixels of two
# pictures of one size differ, and the tolerance they hold (at most LIMIT of
# TOTAL pixels differ, at most 20 of them by more than 5 %). The sourcing
# script defines fail.
differ() { compare -metric AE -fuzz "$3" "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# check A B WHAT LIMIT TOTAL
check() {
  local all far
  all=$(differ "$1" "$2" 0)
  far=$(differ "$1" "$2" 5%)
  echo "$3: $all pixels differ, $far by more than 5 %"
  [ "$all" -le "$4" ] || fail "$3: $all of $5 pixels differ"
  [ "$far" -le 20 ] || fail "$3: $far pixels differ by more than 5 %"
}
