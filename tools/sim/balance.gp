# The score spread per mode and policy from docs/balance_scores.dat: for each score, the share of
# simulated games that reach it (a log scale of scores, so the random and the greedy player fit
# one picture), one panel per mode; dashed lines where the level rises (250, 500, 750, 1000).
set terminal pngcairo size 1500,540 font "DejaVu Sans,11" background rgb "#131A3F"
set output "docs/balance.png"
set multiplot layout 1,3 title "Share of games reaching a score — 10,000 simulated games per mode and player" textcolor rgb "#FFFFFF" font ",14"
set border lc rgb "#C8CCE8"
set key bottom left textcolor rgb "#FFFFFF" box lc rgb "#5A6190"
set xlabel "final score" textcolor rgb "#FFFFFF"
set ylabel "games reaching it (%)" textcolor rgb "#FFFFFF"
set tics textcolor rgb "#FFFFFF"
set grid lc rgb "#2E3668"
set logscale x
set xrange [10:100000]
set yrange [0:100]
set format x "%.0f"
# Where the deal gets harder: the scores past which the level rises.
do for [t in "250 500 750 1000"] {
  set arrow from t, graph 0 to t, graph 1 nohead dt 2 lc rgb "#FF4D5E"
}
set label "harder deals from here" at 260, graph 0.96 left textcolor rgb "#FF4D5E" font ",9"
set title "Classic (10 × 10)" textcolor rgb "#FFFFFF"
plot "docs/balance_scores.dat" using 2:1 with lines lw 3 lc rgb "#FFC83D" title "greedy player", \
     "" using 3:1 with lines lw 3 lc rgb "#4CA6FF" title "random player"
set title "Time (8 × 8, 2 s a move)" textcolor rgb "#FFFFFF"
plot "docs/balance_scores.dat" using 4:1 with lines lw 3 lc rgb "#FFC83D" title "greedy player", \
     "" using 5:1 with lines lw 3 lc rgb "#4CA6FF" title "random player"
set title "Bomb (8 × 8)" textcolor rgb "#FFFFFF"
plot "docs/balance_scores.dat" using 6:1 with lines lw 3 lc rgb "#FFC83D" title "greedy player", \
     "" using 7:1 with lines lw 3 lc rgb "#4CA6FF" title "random player"
unset multiplot
