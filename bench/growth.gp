# Draws the figures of bench/growth.sh:
#   gnuplot -e "data='FILE'; output='PNG'" bench/growth.gp
set terminal pngcairo size 800,520 font ",10"
set output output
set title "Whole runs of shop against table size (best of several runs)"
set xlabel "rows per table (customers, orders, catalogue items)"
set ylabel "ms per run"
set logscale xy
set grid
set key top left
set format x "10^{%L}"
set xrange [500:2000000]
plot data using 1:2 with linespoints title "LOGIN (last customer)", \
     data using 1:3 with linespoints title "NEWORDER (last customer, synced)", \
     data using 1:4 with linespoints title "ALLORDERS", \
     data using 1:5 with linespoints title 'DB\_GETITEMS (100 categories)'
