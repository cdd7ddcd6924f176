; menu.com: the main menu's loop shape, as a DOS program of 1995 would run it.
; Text mode 80x25; each frame waits for the vertical retrace on port 3DAh (the end of the one
; in progress, then the start of the next), looks at the keyboard with INT 16h AH=01h, and
; every third frame writes one marquee step: all 80 cells of row 24 at B800:0F00.
; Esc ends it; other keys are read and dropped (frame.inc).
; nasm -f bin -i bench/dos/ -o menu.com bench/dos/menu.asm
        cpu     8086
        org     100h

ROW24   equ     24 * 160                ; offset of the bottom row in text memory
ATTR    equ     1Eh                     ; yellow on blue

start:  mov     ax, 0003h               ; 80x25 colour text
        int     10h
        mov     ax, 0B800h
        mov     es, ax
        cld
        xor     bp, bp                  ; frames since the last marquee step
        xor     bx, bx                  ; where in the text the marquee's row begins

frame:  call    wait_retrace
        inc     bp
        cmp     bp, 3
        jb      keys
        xor     bp, bp
        call    marquee_step
keys:   call    keys_or_quit
        jmp     frame

%include "frame.inc"

; Writes 80 character/attribute cells of the text from BX on (wrapping round), then moves BX
; on by one character.
marquee_step:
        mov     di, ROW24
        mov     si, bx
        mov     cx, 80
        mov     ah, ATTR
.cell:  mov     al, [text + si]
        stosw
        inc     si
        cmp     si, TEXTLEN
        jb      .next
        xor     si, si
.next:  loop    .cell
        inc     bx
        cmp     bx, TEXTLEN
        jb      .done
        xor     bx, bx
.done:  ret

text:   db      "Welcome to the July issue ... news, articles, the charts and a slideshow "
        db      "... greetings to every board that carries us ... press a key ...        "
TEXTLEN equ     $ - text
