# Draws the six samples of korvanel.dat as points and the fitted curve of
# output_shape.dat as a line, into cubicfit.png.
#
# Run it where cubicfit ran:  gnuplot /path/to/examples/plot.gp
# (add  -e "out='other.png'"  before the script name for another file name).
# Like cubicfit, it takes the first 18 numbers of korvanel.dat in any
# layout (x, then y, then t), after a UTF-8 byte-order mark if there is one.

if (!exists("out")) out = 'cubicfit.png'

array V[18]
n = 0
# The mark that Notepad's "UTF-8 (BOM 付き)" puts before the first number.
mark = "\357\273\277"
marked(c) = c == 1 && column(0) == 0 && !valid(1) && strcol(1)[1:3] eq mark
take(c) = (n = n + 1, V[n] = valid(c) ? column(c) : real(strcol(c)[4:]), 0)
# For each line, every column that holds a number, until 18 are taken.
stats 'korvanel.dat' using \
    (sum [c = 1:18] ((valid(c) || marked(c)) && n < 18 ? take(c) : 0)) nooutput
if (n < 18) exit error sprintf("korvanel.dat: only %d numbers, 18 needed", n)

set terminal pngcairo size 800,600 noenhanced
set output out
set title 'cubicfit: least-squares cubic through six samples'
set xlabel 'x'
set ylabel 'y'
set key top left
set grid
plot sample [i=1:6:1] '+' using (V[i]):(V[i + 6]) \
         with points pt 7 ps 1.5 title 'samples (korvanel.dat)', \
     'output_shape.dat' using 1:2 \
         with lines lw 2 title 'fitted curve, t = 0.05 ... 1.05 (output_shape.dat)'
