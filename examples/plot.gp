# Draws the six samples of korvanel.dat as points and the fitted curve of
# output_shape.dat as a line, into cubicfit.png.
#
# Run it where cubicfit ran:  gnuplot /path/to/examples/plot.gp
# (add  -e "out='other.png'"  before the script name for another file name).
# korvanel.dat must hold its numbers as three rows of six: x, y, t.

if (!exists("out")) out = 'cubicfit.png'

array X[6]
array Y[6]
# Matrix mode gives (column, row, value) for each number: row 0 holds the
# x values, row 1 the y values.
stats 'korvanel.dat' matrix using \
    ($2 == 0 ? X[$1 + 1] = $3 : $2 == 1 ? Y[$1 + 1] = $3 : 0) nooutput

set terminal pngcairo size 800,600 noenhanced
set output out
set title 'cubicfit: least-squares cubic through six samples'
set xlabel 'x'
set ylabel 'y'
set key top left
set grid
plot sample [i=1:6:1] '+' using (X[i]):(Y[i]) \
         with points pt 7 ps 1.5 title 'samples (korvanel.dat)', \
     'output_shape.dat' using 1:2 \
         with lines lw 2 title 'fitted curve, t = 0.05 ... 1.05 (output_shape.dat)'
